// Makes the game's whole data folder from code: every image of the resource
// table drawn with cairo, the bitmap fonts rendered from DejaVu, the sound
// effects synthesised, the resource manifest and the logo list. Run by the
// build; the output is the same bytes on every run (fixed seeds, no clock).
//
// Usage: datagen <resources.tsv> <font folder> <output folder>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/ImageCatalogue.h"
#include "tools/datagen/LevelDesign.h"
#include "tools/datagen/Manifest.h"
#include "tools/datagen/Music.h"
#include "tools/datagen/Palette.h"
#include "tools/datagen/ResourceList.h"
#include "tools/datagen/Sounds.h"
#include "tools/datagen/TuningFiles.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace DataGen;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Finds the picture, paints it, writes the file and only then fills in the manifest entry. On
// failure it sets the error and returns false, and the caller must not use the entry.
bool MakeImage(const ResourceRow& row, const std::string& out, ManifestEntry* entry, std::string* error)
{
    ImageSpec spec;
    if (!FindImageSpec(row.mStringId, &spec)) {
        *error = row.mStringId + ": no picture for this image";
        return false;
    }
    // Drops the id's first six characters, so IMAGE_X would become images/x.png. An id shorter
    // than six characters makes substr throw. The path stays relative to the data folder because
    // it also goes into the manifest.
    const std::string file = "images/" + Lower(row.mStringId.substr(6)) + (spec.mJpeg ? ".jpg" : ".png");
    Canvas canvas(spec.mWidth, spec.mHeight);
    spec.mPaint(canvas, spec);
    // Painters return nothing, but a cairo context keeps its first error and ignores later
    // drawing, so one check after painting covers the whole picture.
    if (cairo_status(canvas.Cr()) != CAIRO_STATUS_SUCCESS) {
        *error = row.mStringId + ": drawing failed: " + cairo_status_to_string(cairo_status(canvas.Cr()));
        return false;
    }
    const bool written = spec.mJpeg ? canvas.WriteJpeg(out + "/" + file, 90) : canvas.WritePng(out + "/" + file);
    if (!written) {
        *error = out + "/" + file + ": not written";
        return false;
    }
    entry->mElement = "Image";
    entry->mPath = file;
    // Only counts other than 1 are written, and a space is added only after earlier text: 17 by 1
    // gives cols="17", 4 by 2 gives cols="4" rows="2".
    if (spec.mCols != 1)
        entry->mAttributes += "cols=\"" + std::to_string(spec.mCols) + "\"";
    if (spec.mRows != 1)
        entry->mAttributes += std::string(entry->mAttributes.empty() ? "" : " ") + "rows=\"" + std::to_string(spec.mRows) + "\"";
    if (!spec.mExtraAttributes.empty())
        entry->mAttributes += (entry->mAttributes.empty() ? "" : " ") + spec.mExtraAttributes;
    return true;
}

bool MakeFont(const ResourceRow& row, const std::string& fontFolder, const std::string& out, ManifestEntry* entry,
              std::string* error)
{
    FontSpec spec;
    if (!FindFontSpec(row.mStringId, &spec)) {
        *error = row.mStringId + ": no font spec";
        return false;
    }
    // Returns the descriptor's file name, which the manifest needs; an empty name means failure,
    // with the message left to WriteFont.
    const std::string descriptor = WriteFont(spec, fontFolder, out + "/fonts", error);
    if (descriptor.empty())
        return false;
    entry->mElement = "Font";
    entry->mPath = "fonts/" + descriptor;
    return true;
}

bool MakeSound(const ResourceRow& row, const std::string& out, ManifestEntry* entry, std::string* error)
{
    const std::string name = "sounds/" + Lower(row.mStringId.substr(6));
    if (!WriteSound(row.mStringId, out + "/" + name + ".wav", error))
        return false;
    entry->mElement = "Sound";
    entry->mPath = name;  // the sound loader finds the extension itself
    return true;
}

// Needs the splash folder to exist and the font folder to be set, so main calls it after both.
bool MakeSplash(const std::string& out, std::string* error)
{
    // The logo screen's list: one image path per line, relative to the data folder.
    Canvas canvas(800, 600);
    cairo_t* cr = canvas.Cr();
    cairo_rectangle(cr, 0, 0, 800, 600);
    FillVertical(cr, 0, 600, kUiPanel, Shade(kUiPanel, -0.6));
    // Centres run from 250 to 550, evenly about the middle of the 800 wide picture, and the colour
    // table must hold at least six entries.
    for (int i = 0; i < 6; ++i)
        ShadedSphere(cr, 250 + i * 60, 380, 22, kStoneColours[i].mBody);
    EngravedText(cr, "Kravella!", 88, 400, 250, kUiGold, true);
    if (!canvas.WritePng(out + "/splash/logo.png")) {
        *error = out + "/splash/logo.png: not written";
        return false;
    }
    std::ofstream list(out + "/splash/splash.txt", std::ios::binary | std::ios::trunc);
    list << "splash/logo.png\n";
    if (!list) {
        *error = out + "/splash/splash.txt: not written";
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for wrong usage, 1 for the first failure and 0 on success. Files already written stay
// in place after a failure.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: datagen <resources.tsv> <font folder> <output folder>\n";
        return 2;
    }
    const std::string table = argv[1];
    const std::string fontFolder = argv[2];
    const std::string out = argv[3];
    std::string error;
    std::vector<ResourceRow> rows;
    if (!ReadResourceTable(table, &rows, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // The result is not examined, and a folder that already exists is no error. If one cannot be
    // made, the failure shows when a file in it cannot be written.
    std::error_code ec;
    for (const char* sub : {"properties", "images", "fonts", "sounds", "splash"})
        std::filesystem::create_directories(std::filesystem::path(out) / sub, ec);
    // Must come before the first text is drawn, so it stands ahead of the images and the splash.
    SetFontFolder(fontFolder);

    std::vector<ManifestEntry> entries;
    for (const ResourceRow& row : rows) {
        // A fresh entry for each row, because MakeImage appends to the attributes and would
        // otherwise carry over those of the row before.
        ManifestEntry entry;
        entry.mGroup = row.mGroup;
        entry.mStringId = row.mStringId;
        bool ok = false;
        if (row.mKind == "image")
            ok = MakeImage(row, out, &entry, &error);
        else if (row.mKind == "font")
            ok = MakeFont(row, fontFolder, out, &entry, &error);
        else if (row.mKind == "sound")
            ok = MakeSound(row, out, &entry, &error);
        else
            error = row.mStringId + ": unknown kind " + row.mKind;
        if (!ok) {
            std::cerr << "datagen: " << error << "\n";
            return 1;
        }
        entries.push_back(entry);
    }
    if (!MakeSplash(out, &error)) {
        std::cerr << "datagen: " << error << "\n";
        return 1;
    }
    // The chain stops at the first writer that fails, so the error printed is that writer's.
    if (!WriteLevelFiles(out, rows, &error) || !WriteTuningFiles(out, rows, &error) ||
        !WriteMenuAndParticleFiles(out, &error) || !WriteMusic(out, DATAGEN_SOUND_FONT, &error)) {
        std::cerr << "datagen: " << error << "\n";
        return 1;
    }
    // Written last, so a new manifest appears only once everything it lists has been made. Entries
    // keep the order of the resource table.
    if (!WriteManifest(out + "/properties/resources.xml", entries)) {
        std::cerr << "datagen: " << out << "/properties/resources.xml: not written\n";
        return 1;
    }
    return 0;
}
