// One frame of the integration test's screen with 500 moving sprites (half
// of them turning): the fixed tick, the smooth update, the widget draw and
// the present, as the main loop runs them. With 3-D the renderer draws on
// Mesa's llvmpipe under the offscreen driver; without, the software path
// draws the surface and the present uploads it. CPU time is the process's,
// so llvmpipe's worker threads count.
#include "bench/BenchHome.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "PakLib/ResourceFolder.h"
#include "tests/integration/scene/SceneApp.h"
#include "tests/integration/scene/SceneFiles.h"
#include "tests/integration/scene/SceneScreen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSprites = 500;

std::string gDataFolder;  // written once in main, under the temporary home

/// The application with the screen shown, ready for frames.
class FrameScene {
public:
    explicit FrameScene(bool with3D)
    {
        mApp = std::make_unique<TalvoTest::SceneApp>();
        mApp->Init();
        if (!mApp->mInitialized || mApp->mDDInterface == nullptr) {
            mError = "Init failed";
            return;
        }
        if (!with3D)
            mApp->Set3DAcclerated(false, true);
        if (mApp->Is3DAccelerated() != with3D ||
            Talvo::DDImage::Check3D(mApp->mDDInterface->GetScreenImage()) != with3D) {
            mError = "the display did not take the asked 3-D mode";
            return;
        }
        mApp->LoadResourceManifest();
        if (!mApp->mResourceManager->LoadResources(TalvoTest::kSceneGroup)) {
            mError = mApp->mResourceManager->GetErrorText();
            return;
        }
        mScreen = std::make_unique<TalvoTest::SceneScreen>(mApp.get(), mApp->mResourceManager, kSprites);
        mApp->mWidgetManager->AddWidget(mScreen.get());
        mApp->mWindow->Show();
        Frame();  // textures are made on the first draw
    }
    ~FrameScene()
    {
        if (mScreen != nullptr)
            mApp->mWidgetManager->RemoveWidget(mScreen.get());
        mScreen.reset();
        mApp.reset();
    }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    void Frame()
    {
        mApp->UpdateFrames();
        mApp->DoUpdateFramesF(1.0f);
        mApp->DrawDirtyStuff();
    }

    /// The frame without its present: what the screen's own drawing costs.
    void FrameWithoutPresent()
    {
        mApp->UpdateFrames();
        mApp->DoUpdateFramesF(1.0f);
        mScreen->MarkDirty();
        mApp->mWidgetManager->DrawScreen();
    }

    uint64_t TexturedTriangles() const
    {
        const Talvo::D3DInterface* renderer = mApp->mDDInterface->mD3DInterface;
        if (!mApp->Is3DAccelerated() || renderer == nullptr || renderer->mDevice == nullptr)
            return 0;  // the software path issues no triangles for images
        return renderer->mDevice->GetTexturedTriangleCount();
    }

    int Presents() const { return mApp->mPresentCount; }
    const std::string& Error() const { return mError; }

private:
    std::unique_ptr<TalvoTest::SceneApp>    mApp;
    std::unique_ptr<TalvoTest::SceneScreen> mScreen;
    std::string                             mError;
};

template <bool With3D>
void BM_Frame(benchmark::State& state)
{
    FrameScene scene(With3D);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    const uint64_t triangles = scene.TexturedTriangles();
    const int presents = scene.Presents();
    const Talvo::GLWorkCounts work = Talvo::IDirect3DDevice8::GetWorkCounts();
    for (auto _ : state)
        scene.Frame();
    const double frames = static_cast<double>(state.iterations());
    CountGLWork(state, work, frames);
    state.counters["textured_tris/frame"] = static_cast<double>(scene.TexturedTriangles() - triangles) / frames;
    state.counters["presents/frame"] = (scene.Presents() - presents) / frames;
    state.counters["sprites"] = kSprites;
    CountMemory(state);
}

// The software frame's drawing alone, to tell it from the present.
void BM_SoftwareDraw(benchmark::State& state)
{
    FrameScene scene(false);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    for (auto _ : state)
        scene.FrameWithoutPresent();
    state.counters["sprites"] = kSprites;
}

BENCHMARK(BM_Frame<true>)->Name("Frame/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Frame<false>)->Name("Frame/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SoftwareDraw)->Name("Frame/software_draw_only")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    const std::string home = UsePrivateHome("framebench");
    if (home.empty())
        return 1;

    gDataFolder = home + "/data";
    std::string error;
    if (!TalvoTest::WriteSceneFiles(gDataFolder, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Talvo::SetResourceFolder(gDataFolder);

    const bool ran = RunBenchmarks(argc, argv);

    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
