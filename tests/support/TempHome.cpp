/*
 * Gives the test process a throwaway home folder plus small file helpers. The first TempHomeDir
 * call creates the folder and points HOME and the XDG variables into it, so it has to come before
 * code that reads them. MakeTempDir hands out numbered folders below it.
 */
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace TalvoTest {

namespace {

std::string MakeHome()
{
    // mkdtemp replaces the six X in place, so this has to be a writable array.
    char pattern[] = "/tmp/talvo-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    const std::string home = dir;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.local/share");
    return home;
}

} // namespace

const std::string& TempHomeDir()
{
    // The local static runs MakeHome on the first call and keeps its result for later ones.
    static const std::string home = MakeHome();
    return home;
}

std::string MakeTempDir(const std::string& name)
{
    static int counter = 0;
    // One counter serves all names: "demo" and then "x" give demo-1 and x-2.
    const std::string path = TempHomeDir() + "/" + name + "-" + std::to_string(++counter);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace TalvoTest
