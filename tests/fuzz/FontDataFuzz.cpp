// A font descriptor from raw bytes: loaded into font data by an image font,
// which then measures and draws at a few sizes, scales and tags. Every image
// the descriptor names is a small stub; pop-ups are dropped.
#include "talvoappframework/fonts/ImageFont.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/support/DrawTestApp.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace {

// Stands in for the application a font asks for its images. The using declaration keeps the other
// Popup overloads visible, which the override would otherwise hide.
class FuzzApp : public TalvoTest::DrawTestApp {
public:
    using DrawTestApp::Popup;
    void Popup(const std::string&) override {}

    // A 32 × 16 sheet of every alpha for any name.
    Talvo::SharedImageRef GetSharedImage(const std::string& name, const std::string& variant, bool* isNew) override
    {
        // A local flag is needed because isNew may be null, yet the pixels are filled only when
        // the image is first created.
        bool created = false;
        Talvo::SharedImageRef ref = DrawTestApp::GetSharedImage("!" + name, variant, &created);
        Talvo::MemoryImage* image = ref;
        if (created && image != nullptr) {
            image->Create(32, 16);
            uint32_t* bits = image->GetBits();
            // The unsigned product wraps instead of overflowing. Pixel 0 is 0, pixel 1 is
            // 0x01020304, and pixel 255 has alpha 255.
            for (int i = 0; i < 32 * 16; ++i)
                bits[i] = static_cast<uint32_t>(i * 0x01020304u) | (static_cast<uint32_t>(i % 256) << 24);
            image->BitsChanged();
        }
        if (isNew != nullptr)
            *isNew = created;
        return ref;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One application serves every input in the process, so images made for one descriptor must be
    // cleaned up before the next.
    static FuzzApp app;
    const std::string path = TalvoFuzz::WriteInput(data, size, "font.txt");
    {
        Talvo::ImageFont font(&app, path);
        Talvo::MemoryImage dest(&app);
        dest.Create(64, 32);
        Talvo::Graphics g(&dest);
        g.SetFont(&font);
        // Mixes both letter cases, a ^FF0000^ sequence and a final 0xE9 byte, which is not valid
        // UTF-8 by itself.
        const std::string text = "AaBb ^FF0000^Zz\xE9";
        std::list<Talvo::TRect<int>> areas;
        int width = 0;
        // Round 0 uses the font as loaded, round 1 has scale 1.5 and the "bold" tag, and round 2
        // has scale 1.0 and a point size 3 above the default. The tag is not removed again.
        for (int round = 0; round < 3; ++round) {
            (void)font.StringWidth(text);
            (void)font.GetLineSpacing();
            font.DrawStringEx(&g, 2, 20, text, Talvo::Color(200, 100, 50, 255), nullptr, &areas, &width);
            g.WriteWordWrapped(Talvo::TRect<int>(0, 0, 40, 32), text, -1, 0, nullptr, -1, nullptr);
            if (round == 0) {
                font.SetScale(1.5);
                font.AddTag("bold");
            } else {
                font.SetScale(1.0);
                font.SetPointSize(font.GetDefaultPointSize() + 3);
            }
        }
        // The copy belongs to the caller, and is measured and deleted while the original font
        // still exists.
        Talvo::Font* copy = font.Duplicate();
        (void)copy->StringWidth(text);
        delete copy;
        (void)TalvoFuzz::Checksum(dest.GetBits(), 64 * 32);
    }
    // Runs after the block above has ended, so the font and the drawing image are already
    // destroyed.
    app.CleanSharedImages();
    return 0;
}
