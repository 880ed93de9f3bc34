#pragma once
// The programs that run the framework write settings and caches under HOME:
// each benchmark gets a folder of its own, and the offscreen drivers unless
// others were chosen; their main functions end alike.
#include "PakLib/ResourceFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

/// Makes /tmp/<name>-XXXXXX, points HOME and the XDG folders into it and
/// defaults SDL to its offscreen and dummy drivers. Returns the folder, or ""
/// (with the reason on stderr) when it could not be made.
inline std::string UsePrivateHome(const std::string& name)
{
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return "";
    }
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return pattern;
}

/// Runs the benchmarks the command line picks; false when it has arguments
/// the library does not know (it has said which).
inline bool RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

/// Forgets the resource folder and removes the private home with all in it.
inline void LeavePrivateHome(const std::string& home)
{
    Talvo::SetResourceFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
