/*
 * Reads the designers' text files into the tables that tune the game and answers questions from
 * them. The three loaders share ReadDesignerLines, which cleans each line and passes it to a
 * callback; the callback takes the fields off the front one by one with TakeField. Missing files
 * raise no error, and the values they would have set stay as they were. Only a map point out of
 * range is reported, through the application's message box.
 */
#include "game/app/TuningTables.h"

#include "PakLib/PakInterface.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <functional>

namespace Talvo {

// One row per land of 15 levels, six upgrades each: row 2 lies within levels 30 to 44.
// LevelHasUpgrade searches the whole table, so the order is for the reader.
const int16_t TuningTables::m_LevelHouseUpgrades[kUpgradeLevels] = {
    1,  3,  6,  8,  11, 13,
    16, 18, 21, 23, 26, 28,
    31, 33, 36, 38, 41, 43,
    47, 48, 51, 53, 56, 58,  // the fourth land starts one level late
    61, 63, 66, 68, 71, 73,
};

namespace {

const char kBalanceFile[] = "Data\\BalansParams.txt";
const char kRanksFile[] = "Data\\ranks.txt";

// What each file keeps of a line before it is split into fields.
struct LineRules {
    bool removeBlanks;     // tabs are always removed
    bool backslashCuts;    // "/" always starts a comment
};
constexpr LineRules kBalanceRules{true, true};
constexpr LineRules kProgressRules{true, false};
constexpr LineRules kRanksRules{false, false};

// Calls onLine(text, line number) for every line that is not empty once
// cleaned. False when the file does not open.
bool ReadDesignerLines(const std::string& fileName, LineRules rules,
                       const std::function<void(std::string&, int)>& onLine)
{
    PFILE* file = p_fopen(fileName.c_str(), "rt");
    if (file == nullptr)
        return false;
    char buffer[255];
    int lineNumber = 1;
    // A line longer than the buffer arrives in pieces of at most 254 characters, and each piece is
    // handled as a line of its own.
    while (!p_feof(file)) {
        if (p_fgets(buffer, sizeof buffer, file) == nullptr)
            break;
        const int thisLine = lineNumber;
        std::string text;
        // Under kBalanceRules "CLASSIC, SPEED / x" becomes "CLASSIC,SPEED". kRanksRules keeps the
        // blanks, so rank names may contain them.
        for (const char* c = buffer; *c != '\0'; ++c) {
            if (*c == '\n' || *c == '\r')
                break;
            if (*c == '\t' || (rules.removeBlanks && *c == ' '))
                continue;
            if (*c == '/' || (rules.backslashCuts && *c == '\\'))
                break;
            text.push_back(*c);
        }
        // Counted in the raw buffer, because the cleaning loop stops at a comment and may not
        // reach the line's end. A piece without a newline leaves the number unchanged.
        for (const char* c = buffer; *c != '\0'; ++c)
            if (*c == '\n')
                ++lineNumber;
        if (!text.empty())
            onLine(text, thisLine);
    }
    p_fclose(file);
    return true;
}

// The text before the first ",", dropped with it; with no "," left the
// whole rest, which stays, so a short line repeats its last field.
std::string TakeField(std::string& rest)
{
    // From "5,1" the first call takes "5" and leaves "1", which every later call returns again; as
    // a progress line that gives index 5 and 1 for the other four fields.
    const size_t comma = rest.find(',');
    if (comma == std::string::npos)
        return rest;
    std::string field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
    return field;
}

// atoi and atof without their undefined results for out-of-range numbers.
int ToInt(const std::string& field)
{
    // Text that does not start with a number gives 0, and 3000000000 becomes 2147483647.
    const long value = std::strtol(field.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float ToFloat(const std::string& field)
{
    const double value = std::strtod(field.c_str(), nullptr);
    // Only NaN differs from itself. It is passed on before the clamp, whose comparisons mean
    // nothing for it; infinities are cut to the largest float.
    if (value != value)
        return static_cast<float>(value);
    return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

int DifficultyWord(const std::string& word)
{
    if (word == "NORMAL")
        return 1;
    if (word == "CHALLENGE")
        return 2;
    if (word == "MASTER")
        return 3;
    return 0;  // "EASY" and every unknown word
}

int OpWord(const std::string& word)
{
    if (word == "REM_MIN")
        return ChainRule::REM_MIN;
    if (word == "REM_MAX")
        return ChainRule::REM_MAX;
    if (word == "MOV_MAX")
        return ChainRule::MOV_MAX;
    // Marks an unknown word; LoadBalanseParams then drops the whole CHAIN line.
    return 0;
}

void WarnDesigner(const std::string& fileName, int line, const std::string& what)
{
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->MsgBox(fileName + " line " + std::to_string(line) + ": " + what, "Warning For Designer");
}

} // namespace

void TuningTables::LoadBalanseParams()
{
    // CHAIN lines append, so the old rules must go first or a second load would double them. They
    // are gone even when the file does not open.
    for (auto& rules : m_ChainRules)
        rules.clear();
    ReadDesignerLines(kBalanceFile, kBalanceRules, [this](std::string& rest, int) {
        const std::string key = TakeField(rest);
        if (key == "STRATEGY_TIMERS") {
            m_StrategyTimers[0] = ToFloat(TakeField(rest));
            m_StrategyTimers[1] = ToFloat(TakeField(rest));
        } else if (key == "CHAIN") {
            // Each TakeField shortens the line, so these statements must stay in the order of the
            // file's columns.
            const int difficulty = DifficultyWord(TakeField(rest));
            const int op = OpWord(TakeField(rest));
            const int count = ToInt(TakeField(rest));
            if (op != 0)
                m_ChainRules[difficulty].push_back({static_cast<int16_t>(op), static_cast<int16_t>(count)});
        } else if (key == "CLASSIC" || key == "STRATEGY") {
            const int campaign = key == "CLASSIC" ? 0 : 1;
            const std::string table = TakeField(rest);
            // A name other than SPEED or SCORE gives null and the line is skipped.
            // "STRATEGY,SPEED,MASTER,1.5,2" sets m_SpeedParams[1][3] to factor 1.5 and offset 2.
            BalanceParam(*params)[4] = table == "SPEED" ? m_SpeedParams : table == "SCORE" ? m_ScoreParams : nullptr;
            if (params == nullptr)
                return;
            const int difficulty = DifficultyWord(TakeField(rest));
            params[campaign][difficulty].factor = ToFloat(TakeField(rest));
            params[campaign][difficulty].offset = ToFloat(TakeField(rest));
        }
    });
}

void TuningTables::LoadProgressMap(const std::string& fileName)
{
    ReadDesignerLines(fileName, kProgressRules, [this, &fileName](std::string& rest, int line) {
        const int index = ToInt(TakeField(rest));
        const int bonus = ToInt(TakeField(rest));
        const int dot = ToInt(TakeField(rest));
        const int x = ToInt(TakeField(rest));
        const int y = ToInt(TakeField(rest));
        // Tested before the index touches m_ProgressPoints. The return leaves only the callback,
        // so reading goes on with the next line.
        if (index < 0 || index >= kLevels) {
            WarnDesigner(fileName, line,
                         "map point " + std::to_string(index) + " is outside 0..74; the line is ignored.");
            return;
        }
        ProgressPoint& point = m_ProgressPoints[index];
        point.bonus = bonus != 0;
        point.dot = static_cast<int16_t>(dot);
        point.position = TPoint<double>(x, y);
    });
}

void TuningTables::LoadRanks()
{
    ReadDesignerLines(kRanksFile, kRanksRules, [this](std::string& rest, int) {
        Rank rank;
        rank.name = TakeField(rest);
        rank.min = static_cast<int16_t>(ToInt(TakeField(rest)));
        rank.max = static_cast<int16_t>(ToInt(TakeField(rest)));
        // Ranks are added to those already there, in file order, which is also the order GetRank
        // searches.
        m_Ranks.push_back(rank);
    });
}

bool TuningTables::LevelHasUpgrade(int level)
{
    return std::find(std::begin(m_LevelHouseUpgrades), std::end(m_LevelHouseUpgrades), level) !=
           std::end(m_LevelHouseUpgrades);
}

std::string TuningTables::GetLevelName(int level)
{
    static const char* const kLands[] = {"Jungle", "Desert", "Glacier", "Swamp", "Volcano"};
    // Levels count from 0, so 14 is still Jungle and 15 is Desert. Level 75, a completed campaign,
    // gives land 5 and falls to the last name.
    const int land = level / 15;
    return land >= 0 && land < 4 ? kLands[land] : kLands[4];
}

std::string TuningTables::GetRank(unsigned short value) const
{
    for (const Rank& rank : m_Ranks)
        if (static_cast<uint16_t>(rank.min) <= value && value <= static_cast<uint16_t>(rank.max))
            return rank.name;
    return std::string();
}

} // namespace Talvo
