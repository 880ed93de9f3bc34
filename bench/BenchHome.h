#pragma once
// The programs that run the framework write settings and caches under HOME:
// each benchmark gets a folder of its own, and the offscreen drivers unless
// others were chosen; their main functions end alike.
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"  // GLWorkCounts

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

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

/// The process's resident memory now, in megabytes; 0 when unknown.
inline double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The process's peak resident memory so far, in megabytes.
inline double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

/// A run's memory counters: what is resident at its end (which shows any
/// growth between repetitions) and the peak so far.
inline void CountMemory(benchmark::State& state)
{
    state.counters["rss_mb"] = ResidentMegabytes();
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

/// What GL was handed per frame since `before`: draw calls, texture binds
/// and pixel uploads.
inline void CountGLWork(benchmark::State& state, const Talvo::GLWorkCounts& before, double frames)
{
    const Talvo::GLWorkCounts& now = Talvo::IDirect3DDevice8::GetWorkCounts();
    if (frames <= 0)
        return;
    state.counters["draws/frame"] = static_cast<double>(now.mDrawCalls - before.mDrawCalls) / frames;
    state.counters["binds/frame"] = static_cast<double>(now.mTextureBinds - before.mTextureBinds) / frames;
    state.counters["uploads/frame"] = static_cast<double>(now.mUploads - before.mUploads) / frames;
}

/// Runs the benchmarks the command line picks, then says the peak resident
/// memory; false when it has arguments the library does not know (it has
/// said which).
inline bool RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak resident memory: %.0f MB\n", PeakResidentMegabytes());
    return true;
}

/// Forgets the resource folder and removes the private home with all in it.
inline void LeavePrivateHome(const std::string& home)
{
    Talvo::SetResourceFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

/// The main function of a benchmark of the game's data: a private home, the
/// data folder as the resource folder, the rows the command line picks.
inline int RunOverGameData(const char* name, const std::string& dataFolder, int argc, char** argv)
{
    const std::string home = UsePrivateHome(name);
    if (home.empty())
        return 1;
    Talvo::SetResourceFolder(dataFolder + "/");
    const bool ran = RunBenchmarks(argc, argv);
    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
