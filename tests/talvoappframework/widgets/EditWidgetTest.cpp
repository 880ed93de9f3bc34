/*
 * Runs an edit field through a table of typed steps and compares the resulting text, caret and
 * selection, then covers fonts, refusals, scrolling and blinking in separate tests. Run turns a
 * step string into key events sent straight to the field, while modifier keys are set as held in
 * the manager. The clipboard lives in the test application, so copying and pasting can be prepared
 * and checked there. Positions count characters from the start of the text, and an anchor of -1
 * means no selection.
 */
#include "talvoappframework/widgets/EditWidget.h"

#include "talvoappframework/widgets/EditListener.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/TestFont.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

/// Keeps the clipboard in memory, so tests never touch the host's.
class ClipboardApp : public TalvoTest::WidgetTestApp {
public:
    void        CopyToClipboard(const std::string& text) override { mClipboard = text; }
    std::string GetClipboard() override { return mClipboard; }

    std::string mClipboard;
};

struct EditCase {
    const char* name;
    const char* start;     // SetText first; "" leaves the field empty
    int         caret;     // -1 keeps SetText's caret and selection
    int         maxChars;
    char        password;
    const char* clipboard;
    const char* steps;     // blank-separated: a word of letters is typed; <L> <R> <BS> <DEL> <HOME>
                           // <END> press keys; +S/-S, +C/-C, +M/-M hold or release Shift, Control, Command
    const char* text;
    int         expectedCaret;
    int         expectedAnchor;
    // An empty string skips the clipboard check; it does not claim that the clipboard is empty.
    const char* copied;
};

// Positions lie between characters. In the full-field case, typing x at caret 1 of "abc" makes
// "axbc", which the limit of 3 cuts to "axb" with the caret at 2. Shift with left from 3 moves the
// caret to 2 and leaves the anchor at 3, selecting "c". Undo keeps one state and swaps it with the
// current one, so a second undo brings the typing back.
const EditCase kCases[] = {
    {"SetTextSelectsAllSoTypingReplacesIt", "abc", -1, -1, 0, "", "x", "x", 1, -1, ""},
    {"FullFieldDropsItsLastCharacter", "abc", 1, 3, 0, "", "x", "axb", 2, -1, ""},
    {"BackspaceAtStartChangesNothing", "abc", 0, -1, 0, "", "<BS>", "abc", 0, -1, ""},
    {"ControlRightJumpsToNextWord", "abc def", 0, -1, 0, "", "+C <R>", "abc def", 4, -1, ""},
    {"ControlLeftJumpsToWordStart", "abc def", 7, -1, 0, "", "+C <L>", "abc def", 4, -1, ""},
    {"ShiftLeftSelectsOneCharacter", "abc", 3, -1, 0, "", "+S <L>", "abc", 2, 3, ""},
    {"PlainLeftEndsTheSelectionAtItsStart", "abc", 3, -1, 0, "", "+S <L> -S <L>", "abc", 2, -1, ""},
    {"CopyKeepsTextAndSelection", "abc", 3, -1, 0, "", "+S <L> <L> -S +M c", "abc", 1, 3, "bc"},
    {"MaskedCopyGivesMaskCharacters", "abc", 3, -1, '*', "", "+S <L> <L> -S +M c", "abc", 1, 3, "**"},
    {"PasteStopsAtLineEnd", "", 0, -1, 0, "ab\ncd", "+M v", "ab", 2, -1, ""},
    {"PasteReplacesTheSelection", "abc", -1, -1, 0, "xy", "+M v", "xy", 2, -1, ""},
    {"UndoRestoresEmptyThenRedoes", "", 0, -1, 0, "", "abc +M z", "", 0, -1, ""},
    {"SecondUndoRestoresTheTyping", "", 0, -1, 0, "", "abc +M z z", "abc", 3, -1, ""},
    {"CommandWithOtherLetterTypesIt", "", 0, -1, 0, "", "+M q", "q", 1, -1, ""},
    {"DeleteRemovesAtCaret", "abc", 1, -1, 0, "", "<DEL>", "ac", 1, -1, ""},
    {"HomeAndEndMoveTheCaret", "abc", 1, -1, 0, "", "<HOME> x <END> y", "xabcy", 5, -1, ""},
    {"TypingThenBackspacingIsOneUndoStep", "", 0, -1, 0, "", "abc <BS> <BS> +M z", "", 0, -1, ""},
};

class EditWidgetTest : public ::testing::TestWithParam<EditCase> {
protected:
    EditWidgetTest()
    {
        mEdit.SetFont(&mFont);
        mEdit.Resize(0, 0, 400, 20);
        mManager->AddWidget(&mEdit);
    }
    ~EditWidgetTest() override { mManager->RemoveWidget(&mEdit); }

    void Key(int code) { mEdit.KeyDown(static_cast<Talvo::KeyCode>(code)); }

    // Blanks separate the steps, so a step string cannot type a blank, nor a word that starts with
    // + or -. A modifier stays held across later words until its minus form releases it: in "+M z
    // z" both letters arrive with Command held.
    void Run(const std::string& steps)
    {
        std::istringstream words(steps);
        std::string word;
        while (words >> word) {
            if (word == "<L>") Key(37);
            else if (word == "<R>") Key(39);
            else if (word == "<BS>") Key(8);
            else if (word == "<DEL>") Key(46);
            else if (word == "<HOME>") Key(36);
            else if (word == "<END>") Key(35);
            else if (word[0] == '+' || word[0] == '-') {
                // Any letter other than S or C after the sign selects 18, the code used here for
                // Command.
                const int modifier = word[1] == 'S' ? 16 : word[1] == 'C' ? 17 : 18;
                mManager->mKeysDown[modifier] = word[0] == '+';
            } else {
                for (char ch : word)
                    mEdit.KeyChar(ch);
            }
        }
    }

    // Must be declared before mManager, whose initializer reads it. Being first also makes it the
    // last member destroyed, after the field and its font.
    ClipboardApp          mApp;
    Talvo::WidgetManager* mManager = mApp.mWidgetManager;
    TalvoTest::TestFont   mFont{8, 10, 14};
    Talvo::EditListener   mListener;
    Talvo::EditWidget     mEdit{1, &mListener};
};

TEST_P(EditWidgetTest, StepsGiveTextCaretAndSelection)
{
    const EditCase& c = GetParam();
    if (c.start[0] != '\0')
        mEdit.SetText(c.start, true);
    // A caret of 0 or more also clears the selection left by SetText; otherwise the first typed
    // letter would replace the whole text.
    if (c.caret >= 0) {
        mEdit.mCaretPos = c.caret;
        mEdit.mAnchorPos = -1;
    }
    // Limit and mask are set after the starting text, so they are in force for the steps and not
    // while that text is put in.
    mEdit.mMaxChars = c.maxChars;
    mEdit.mPasswordChar = c.password;
    mApp.mClipboard = c.clipboard;
    Run(c.steps);
    EXPECT_EQ(mEdit.mText, c.text);
    EXPECT_EQ(mEdit.mCaretPos, c.expectedCaret);
    EXPECT_EQ(mEdit.mAnchorPos, c.expectedAnchor);
    if (c.copied[0] != '\0') {
        EXPECT_EQ(mApp.mClipboard, c.copied);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EditWidget, EditWidgetTest, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Reuses the setup and the key helpers for plain tests. No parameter is set in these, so they must
// not call GetParam.
class EditWidgetBehaviourTest : public EditWidgetTest {};

TEST_F(EditWidgetBehaviourTest, RefusedCharactersAndTextLeaveFieldAlone)
{
    // Codes 31 and 0 are dropped, yet 127 below is kept as text: the refusal covers the low
    // control codes and not the delete character.
    mEdit.KeyChar(static_cast<char>(31));
    mEdit.KeyChar('\0');
    EXPECT_EQ(mEdit.mText, "");
    mEdit.KeyChar(static_cast<char>(127));
    EXPECT_EQ(mEdit.mText, "\x7f");

    struct NoDigits : Talvo::EditListener {
        bool AllowText(int, const std::string& text) override { return text.find('5') == std::string::npos; }
    } noDigits;
    mEdit.mListener = &noDigits;
    mEdit.KeyChar('5');
    EXPECT_EQ(mEdit.mText, "\x7f");
    EXPECT_EQ(mEdit.mCaretPos, 1);
    // noDigits is a local and is gone before the fixture's destructor runs, so the field must not
    // keep pointing at it.
    mEdit.mListener = &mListener;
}

TEST_F(EditWidgetBehaviourTest, DoubleClickSelectsTheWordAroundTheCaret)
{
    mEdit.SetText("abc def", true);
    // Caret 3 touches the blank between the words, and the expected selection then spans both of
    // them, 0 to 7. From caret 4, just past the blank, it covers "def" alone.
    mEdit.mCaretPos = 3;
    mEdit.mAnchorPos = -1;
    mEdit.HiliteWord();
    EXPECT_EQ(mEdit.mAnchorPos, 0);
    EXPECT_EQ(mEdit.mCaretPos, 7);
    mEdit.mCaretPos = 4;
    mEdit.mAnchorPos = -1;
    mEdit.HiliteWord();
    EXPECT_EQ(mEdit.mAnchorPos, 4);
    EXPECT_EQ(mEdit.mCaretPos, 7);
}

TEST_F(EditWidgetBehaviourTest, WidthCheckWithoutLimitIsSkipped)
{
    TalvoTest::TestFont wide(100, 10, 14);
    mEdit.AddWidthCheckFont(&wide, 0);
    mEdit.mMaxPixels = -1;
    Run("abc");
    EXPECT_EQ(mEdit.mText, "abc");
    // Characters are 100 pixels wide in this font. Adding d makes 400 pixels, and the text is cut
    // from its end until it fits 250, leaving "ab" at 200.
    mEdit.mMaxPixels = 250;  // the check's font now limits to two characters
    mEdit.KeyChar('d');
    EXPECT_EQ(mEdit.mText, "ab");
}

TEST_F(EditWidgetBehaviourTest, CharacterWiderThanFieldDoesNotHangScrolling)
{
    // One character is wider than the 400 pixel field, so no scroll position can show the caret's
    // character in full. Scrolling has to stop within the two characters instead of searching on.
    TalvoTest::TestFont huge(1000, 10, 14);
    mEdit.SetFont(&huge);
    Run("ab");
    EXPECT_EQ(mEdit.mText, "ab");
    EXPECT_LE(mEdit.mFirstVisible, 1);
}

TEST_F(EditWidgetBehaviourTest, CaretBlinksEvery41UpdatesWhileFocused)
{
    mManager->SetFocus(&mEdit);
    ASSERT_TRUE(mEdit.mCaretShown);
    // Forty updates leave the caret visible and the next one hides it, which pins the switch to
    // the 41st.
    for (int i = 0; i < 40; ++i)
        mEdit.Update();
    EXPECT_TRUE(mEdit.mCaretShown);
    mEdit.Update();
    EXPECT_FALSE(mEdit.mCaretShown);
    mEdit.KeyChar('a');  // a caret move restarts the visible phase
    EXPECT_TRUE(mEdit.mCaretShown);
}

TEST_F(EditWidgetBehaviourTest, TypingBeforeAnyFontMakesTheDefaultFont)
{
    // This field is never given a font or added to the manager, so handling the character has to
    // create the font itself.
    Talvo::EditWidget bare(2, &mListener);
    bare.KeyChar('a');
    EXPECT_NE(bare.mFont, nullptr);
}

} // namespace
