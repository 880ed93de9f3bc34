// A particle file from raw bytes: loaded with its tags by a particle-system
// emitter, copied, fired, stepped and drawn on the software path into a
// small image, as the play field runs its copies.
#include "game/particles/psParticleSystem.h"

#include "game/particles/psRandom.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/support/DrawTestApp.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TalvoTest::DrawTestApp app;
    static Talvo::MemoryImage* sprite = [] {
        auto* image = new Talvo::MemoryImage(&app);
        image->Create(8, 8);
        uint32_t* bits = image->GetBits();
        for (int i = 0; i < 64; ++i)
            bits[i] = 0x80FFFFFFu - static_cast<uint32_t>(i);
        image->BitsChanged();
        return image;
    }();

    const std::string path = TalvoFuzz::WriteInput(data, size, "in.psi");
    PSys::Random_Seed(1);
    PSys::psParticleSystem loaded(path.c_str(), sprite, 30, true);
    PSys::psParticleSystem running(loaded);
    running.FireAt(32, 32);

    Talvo::MemoryImage dest(&app);
    dest.Create(64, 64);
    Talvo::Graphics g(&dest);
    for (int step = 0; step < 40; ++step) {
        running.Update(1.0f / 30);
        if (step % 8 == 0)
            running.Render(&g);
        if (step == 20)
            running.MoveTo(40, 20, true);
    }
    running.Stop(false);
    running.Update(1.0f / 30);
    running.additive = !running.additive;
    running.Render(&g);

    // A variable-rate emitter steps by whatever time it is given.
    PSys::psParticleSystem variable(path.c_str(), sprite, 0, true);
    variable.Fire();
    variable.Update(0.5f);
    variable.Render(&g);
    (void)TalvoFuzz::Checksum(dest.GetBits(), 64 * 64);
    return 0;
}
