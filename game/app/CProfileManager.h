#pragma once
#include "game/app/CUserProfile.h"  // m_Profiles holds them by value

#include <list>
#include <string>

namespace Talvo {

/// Every player profile, cached from "Profiles.dat" in the "/Profiles"
/// folder of the per-user data folder, which also holds one folder of saved
/// games per player. Main thread only.
class CProfileManager {
public:
    /// The profiles file's only version.
    static constexpr int32_t kVersion = 125;
    /// The preferences-store setting naming the profile that opens everything.
    static constexpr const char* kReservedNameSetting = "ReservedProfileName";
    static constexpr const char* kDefaultReservedName = "7ocean258";
    static constexpr int kMaxNameCharacters = 11;

    /// Replaces the list by the file's profiles: 0, or -1 when the file does
    /// not open or is damaged before its first record. A file of another
    /// version is set aside as "Profiles.dat.v<N>" and the list stays empty;
    /// a record cut short or with a name length outside 0..99 ends the list.
    /// A damaged file (cut, bytes past its records) stays in place and a
    /// copy is kept as "Profiles.dat.damaged" (or ".damaged2" ...), since the
    /// next save keeps only the whole records.
    int LoadProfiles();
    /// The file a load set aside or copied since the last call, or "".
    std::string TakeSetAsideFile();
    /// Writes the whole list beside the file and renames it over; 0, or -1
    /// with the old file whole when it cannot be written.
    int SaveProfiles();
    void ClearProfiles() { m_Profiles.clear(); }
    int  GetNrOfProfiles() const { return static_cast<int>(m_Profiles.size()); }
    /// Loads the list first when it is empty; exact, case-sensitive match.
    bool UserExist(const std::string& name);
    /// Appends a new profile; false, with nothing added, for a name that
    /// IsValidProfileName refuses. Saves nothing.
    bool AddProfile(const std::string& name);
    /// Removes the first profile of this name and its folder. Saves nothing.
    void DeleteProfile(const std::string& name);
    /// Loads the list first when it is empty, then copies the profile over
    /// the first entry of its name, or appends it when there is none (a
    /// profile whose name IsValidProfileName refuses is never appended).
    /// Saves if asked (the result is then SaveProfiles'), then empties the
    /// list if asked.
    int UpdateProfile(CUserProfile profile, bool save, bool clear);

    /// Deletes a folder with everything in it. Links are removed, never
    /// followed; a path that is itself a link, or no folder, gives false.
    static bool DeleteDirectory(const std::string& path);
    static bool IsDots(const std::string& fileName) { return fileName == "." || fileName == ".."; }

    /// A name can become a folder: 1 to 11 characters, none of them "/",
    /// "\", NUL or a control character, and no leading ".".
    static bool IsValidProfileName(const std::string& name);
    /// The player's folder, dataPath + "/Profiles/" + name; empty for a name
    /// IsValidProfileName refuses. Every path made from a name comes from here.
    static std::string ProfileFolder(const std::string& dataPath, const std::string& name);
    /// The reserved name from the preferences store, else the default; an
    /// empty stored value switches it off.
    static std::string ReservedName();

    std::list<CUserProfile> m_Profiles;
    std::string             m_DataPath;  // no trailing separator

private:
    static constexpr int kMaxDamagedCopies = 20;

    void KeepDamagedFileAside();
    std::string ProfilesFile() const { return m_DataPath + "/Profiles/Profiles.dat"; }

    std::string m_SetAsideFile;  // not yet told to the player
};

} // namespace Talvo
