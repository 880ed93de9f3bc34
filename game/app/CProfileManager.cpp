/*
 * Keeps the list of player profiles in memory and in one file made of a version, a count and the
 * records. An empty m_Profiles is taken as not loaded yet, so UserExist and UpdateProfile read the
 * file first. Adding and deleting change only the list; SaveProfiles then writes all of it in one
 * atomic replacement. A file that cannot be used as it stands is renamed or copied aside, and
 * m_SetAsideFile holds that name until TakeSetAsideFile collects it.
 */
#include "game/app/CProfileManager.h"

#include "game/app/AtomicFile.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/FolderFunctions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Talvo {

namespace {

// Reads the lowest byte first, matching WriteInt32, and leaves value alone when fewer than four
// bytes remain. The bytes are unsigned so that those from 0x80 up do not spread their sign: FF FF
// FF FF gives -1.
bool ReadInt32(std::istream& in, int32_t* value)
{
    unsigned char bytes[4];
    in.read(reinterpret_cast<char*>(bytes), 4);
    if (in.gcount() != 4)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                  (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

void WriteInt32(std::ostream& out, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
    out.write(bytes, 4);
}

// Everything a developer profile would have reached: every mode, level,
// upgrade and trophy.
void OpenEverything(CUserProfile* p)
{
    p->m_LevelsAvailable = 74;
    p->m_SkillMasterUnlocked = 1;
    for (auto& campaign : p->m_HouseUpgrades)
        for (auto& slot : campaign)
            slot = CUserProfile::HouseUpgrade{1, 1};
    p->m_GameScore[0] = 1000000;
    p->m_ClassicLevel = 74;
    p->m_SurvivalLevel = 74;
    p->m_PowerupsUsed = 1000;
    p->m_BonusRoundPowerups = 100;
    p->m_DiamondsGathered = 1000;
    p->m_ClassicTrophy = 3;
    p->m_StrategyTrophy = 3;
    p->m_BestScore = 5000000;
    p->m_SurvivalRounds[6] = 40;
    p->m_SessionRecord = 74;
    p->m_StrategyUnlocked = 1;
    p->m_StrategyUnlockShown = 1;
    p->m_SurvivalUnlocked = 1;
    p->m_SurvivalUnlockShown = 1;
    for (auto& trophy : p->m_TrophyShown)
        for (auto& shown : trophy)
            shown = 1;
    p->m_SavedInGame[0] = 1;
    p->m_SavedInGame[1] = 1;
}

} // namespace

// Returns -1 with an empty list when the file cannot be opened, its version or count cannot be
// read, or the version is not kVersion. Otherwise returns 0, even if damage ended the list early.
int CProfileManager::LoadProfiles()
{
    m_Profiles.clear();
    std::ifstream in(ProfilesFile(), std::ios::binary);
    if (!in)
        return -1;
    int32_t version = 0;
    if (!ReadInt32(in, &version)) {
        in.close();
        KeepDamagedFileAside();
        return -1;
    }
    if (version != kVersion) {
        // Set aside, never deleted: the players' folders and tables stay.
        in.close();
        const std::string aside = ProfilesFile() + ".v" + std::to_string(version);
        if (std::rename(ProfilesFile().c_str(), aside.c_str()) == 0)
            m_SetAsideFile = aside;
        return -1;
    }
    int32_t count = 0;
    if (!ReadInt32(in, &count)) {
        in.close();
        KeepDamagedFileAside();
        return -1;
    }
    // The count is not trusted for anything but a bound: whole records only.
    bool whole = count >= 0;
    // Stops at the first record whose byte count differs from the size its name calls for, keeping
    // the profiles before it. A count of 5 with three whole records therefore loads three.
    for (int32_t i = 0; whole && i < count; ++i) {
        CUserProfile profile;
        const long long read = profile.LoadProfile(in);
        whole = read == CUserProfile::RecordSize(profile.m_UserName.size());
        if (whole)
            m_Profiles.push_back(std::move(profile));
    }
    // Bytes left after the last counted record are damage too.
    whole = whole && in.peek() == std::char_traits<char>::eof();
    in.close();
    // The next save writes only what was read: the file as it was is kept.
    if (!whole)
        KeepDamagedFileAside();
    return 0;
}

// Copies the file and leaves the original in place, unlike the version case, which renames it.
void CProfileManager::KeepDamagedFileAside()
{
    std::string bytes;
    {
        std::ifstream in(ProfilesFile(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty())
        return;  // nothing in it to keep
    // One copy per damaged content: the file is read again and again until
    // the next save replaces it.
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        // The first copy has no number; the next ones are ".damaged2", ".damaged3" and so on up to
        // kMaxDamagedCopies.
        const std::string aside = ProfilesFile() + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
        std::ifstream existing(aside, std::ios::binary);
        if (existing) {
            const std::string kept((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (kept == bytes)
                return;
            // The name holds other content, so the next number is tried. When all the names are
            // taken this way, no copy is made.
            continue;
        }
        if (WriteFileAtomically(aside, bytes))
            m_SetAsideFile = aside;
        return;
    }
}

// The swap empties the member, so each name is handed out once.
std::string CProfileManager::TakeSetAsideFile()
{
    std::string aside;
    aside.swap(m_SetAsideFile);
    return aside;
}

int CProfileManager::SaveProfiles()
{
    // Opening a file for writing does not create its folder, so this must come first.
    CreateDirectory(m_DataPath + "/Profiles");
    std::ostringstream out(std::ios::binary);
    WriteInt32(out, kVersion);
    WriteInt32(out, static_cast<int32_t>(m_Profiles.size()));
    for (const CUserProfile& profile : m_Profiles)
        profile.SaveProfile(out);
    // The records are built in memory and go out in one call; on failure the old file stays and
    // the error is recorded for TakeFailedSaves.
    return WriteFileAtomically(ProfilesFile(), out.str()) ? 0 : -1;
}

bool CProfileManager::UserExist(const std::string& name)
{
    if (m_Profiles.empty())
        LoadProfiles();
    for (const CUserProfile& profile : m_Profiles)
        if (profile.m_UserName == name)
            return true;
    return false;
}

bool CProfileManager::AddProfile(const std::string& name)
{
    if (!IsValidProfileName(name))
        return false;
    CUserProfile profile;
    // A profile added under the reserved name starts with everything open.
    const std::string reserved = ReservedName();
    if (!reserved.empty() && name == reserved)
        OpenEverything(&profile);
    profile.SetUserName(name);
    m_Profiles.push_back(profile);
    return true;
}

void CProfileManager::DeleteProfile(const std::string& name)
{
    for (auto it = m_Profiles.begin(); it != m_Profiles.end(); ++it) {
        if (it->m_UserName != name)
            continue;
        m_Profiles.erase(it);
        const std::string folder = ProfileFolder(m_DataPath, name);
        // ProfileFolder gives an empty path for a name that is not valid, so a name such as ".."
        // never leads to a deletion outside the player's own folder.
        if (!folder.empty())
            DeleteDirectory(folder);
        // The erase has invalidated the iterator, so the loop must not go on.
        return;
    }
}

int CProfileManager::UpdateProfile(CUserProfile profile, bool save, bool clear)
{
    // Without this load, saving from an empty list would write a file with this one profile and
    // drop the others.
    if (m_Profiles.empty())
        LoadProfiles();
    bool found = false;
    for (CUserProfile& entry : m_Profiles) {
        if (entry.m_UserName == profile.m_UserName) {
            entry = profile;
            found = true;
            break;
        }
    }
    // Kept rather than dropped: the callers store the current profile
    // through here (the exit, a saved game, the hub, the result screens) and
    // rely on it reaching the file. With the file set aside, unreadable or
    // deleted meanwhile, copying nothing would lose the player's progress.
    if (!found && IsValidProfileName(profile.m_UserName))
        m_Profiles.push_back(profile);
    // Saving comes before clearing, since SaveProfiles writes whatever the list holds. After a
    // clear, the next UserExist or UpdateProfile reads the file again.
    const int result = save ? SaveProfiles() : 0;
    if (clear)
        ClearProfiles();
    return result;
}

// Deletes the contents first and the folder last, because fs::remove takes only an empty folder.
// It stops at the first failure, and what was removed by then stays removed.
bool CProfileManager::DeleteDirectory(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The status is that of the path itself, not of a link's target, so a link to a folder is
    // refused here.
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return false;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        return false;
    for (const fs::path& entry : entries) {
        if (IsDots(entry.filename().string()))
            continue;
        const bool realFolder = fs::is_directory(fs::symlink_status(entry, error));
        // A link inside the folder counts as a plain entry: the link goes, its target stays.
        const bool deleted = realFolder ? DeleteDirectory(entry.string()) : fs::remove(entry, error);
        if (!deleted)
            return false;
    }
    return fs::remove(path, error);
}

// The name becomes a single folder name under Profiles, so separators, control characters and a
// leading dot (which covers "." and "..") are refused. The length limit counts characters, not
// bytes: "Zoë" is four bytes in UTF-8, the last a continuation byte, and counts as three.
bool CProfileManager::IsValidProfileName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    int characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\')
            return false;
        if ((byte & 0xC0) != 0x80)  // a UTF-8 continuation byte is no new character
            ++characters;
    }
    return characters <= kMaxNameCharacters;
}

std::string CProfileManager::ProfileFolder(const std::string& dataPath, const std::string& name)
{
    if (!IsValidProfileName(name))
        return std::string();
    return dataPath + "/Profiles/" + name;
}

std::string CProfileManager::ReservedName()
{
    // The default stands when there is no application object to read the setting from.
    std::string name = kDefaultReservedName;
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->RegistryReadString(kReservedNameSetting, &name);
    return name;
}

} // namespace Talvo
