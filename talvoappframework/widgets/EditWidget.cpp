/*
 * Edits, scrolls and paints a single line of text. Keys and characters meet in ProcessKey, which
 * changes the text, trims it to the limits, clamps the caret, scrolls and then lets the listener
 * veto the result. The mouse sets the same caret and anchor through GetCharAt. The selection lies
 * between mAnchorPos and mCaretPos, and an anchor of -1 means there is none. mFirstVisible is the
 * index of the first character drawn; FocusCursor moves it after caret changes so that the caret
 * stays in view.
 */
#include "talvoappframework/widgets/EditWidget.h"

#include "talvoappframework/widgets/EditListener.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Talvo {

namespace {

// By index: 0 background, 1 border, 2 text, 3 fill of the selection and caret, 4 text inside the
// selection.
const int gEditWidgetColors[][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};

constexpr int kArrowCursor = 0;
constexpr int kTextCursor = 3;
// The application admits extended characters from its construction on.
constexpr int kHighestChar = 255;

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener)
{
    SetColors(gEditWidgetColors, 5);
}

EditWidget::~EditWidget()
{
    delete mFont;
    ClearWidthCheckFonts();
}

bool EditWidget::HasSelection() const
{
    return mAnchorPos != -1 && mAnchorPos != mCaretPos;
}

Font* EditWidget::EnsureFont()
{
    if (mFont == nullptr) {
        TalvoAppBase* app = mWidgetManager != nullptr ? mWidgetManager->mApp : gTalvoAppBase;
        mFont = new SysFont(app, "Arial Unicode MS", 10, 0, false, false, false);
    }
    return mFont;
}

void EditWidget::SetAppCursor(int cursorId)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(cursorId);
}

// Also drops the fonts added for width checks, so AddWidthCheckFont must be called after this, not
// before. The optional second font is added with -1, which makes it use mMaxPixels as its limit.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    ClearWidthCheckFonts();
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

// Keeps a duplicate that ClearWidthCheckFonts deletes. The font must not be null, as it is used
// unchecked.
void EditWidget::AddWidthCheckFont(Font* font, int maxPixels)
{
    mWidthChecks.push_back(WidthCheck{font->Duplicate(), maxPixels});
}

void EditWidget::ClearWidthCheckFonts()
{
    for (WidthCheck& check : mWidthChecks)
        delete check.mFont;
    mWidthChecks.clear();
}

void EditWidget::SetText(const std::string& text, bool resetScroll)
{
    mText = text;
    // Caret at the end and anchor at 0 select the whole text, so the next typed character replaces
    // it.
    mCaretPos = static_cast<int>(mText.size());
    mAnchorPos = 0;
    if (resetScroll)
        mFirstVisible = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

std::string EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mText;
    // The mask has one character for each one in mText, so caret and scroll positions index both
    // strings alike.
    if (mMaskedText.size() != mText.size())
        mMaskedText.assign(mText.size(), mPasswordChar);
    return mMaskedText;
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A new width changes how much text fits, so the caret may need scrolling back into view.
    FocusCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mCaretShown = true;
    mBlinkCounter = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mCaretShown = false;
    MarkDirty();
}

void EditWidget::KeyDown(KeyCode key)
{
    const int code = static_cast<int>(key);
    // The letters A to Y arrive again as characters; Z falls through here.
    if ((code < 65 || code > 89) && mListener->AllowKey(mId, key))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(char ch)
{
    // Key 0 matches none of the codes tested in ProcessKey. Passing the character as the key would
    // turn '.' into Delete, as both are 46.
    ProcessKey(static_cast<KeyCode>(0), ch);
    Widget::KeyChar(ch);
}

void EditWidget::MarkDirty()
{
    // A background that is not opaque lets what lies behind show through, so it needs the fuller
    // marking.
    if (GetColor(0).mAlpha != 255)
        Widget::MarkDirtyFull();
    else
        Widget::MarkDirty();
}

void EditWidget::MouseEnter()
{
    Widget::MouseEnter();
    SetAppCursor(kTextCursor);
}

void EditWidget::MouseLeave()
{
    Widget::MouseLeave();
    SetAppCursor(kArrowCursor);
}

bool EditWidget::IsPartOfWord(char ch)
{
    // Made unsigned so that characters above 127 do not turn negative. They do not count as part
    // of a word.
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void EditWidget::ProcessKey(KeyCode key, char ch)
{
    const int code = static_cast<int>(key);
    const bool* keys = mWidgetManager != nullptr ? mWidgetManager->mKeysDown : nullptr;
    const bool shift = keys != nullptr && keys[16];
    const bool control = keys != nullptr && keys[17];
    const bool command = keys != nullptr && keys[18];
    if (code == 16 || code == 17)
        return;

    bool clearSelection = !shift;
    bool newUndoStep = false;
    // The first key with Shift held fixes the anchor where the caret stands; later moves then
    // stretch the selection from there.
    if (shift && mAnchorPos == -1)
        mAnchorPos = mCaretPos;

    // Kept for two uses at the end: to take the change back when the listener refuses the text,
    // and to fill the undo state when a new step begins.
    const std::string oldText = mText;
    const int oldCaret = mCaretPos;
    const int oldAnchor = mAnchorPos;
    const auto removeSelection = [this]() {
        const int start = std::min(mCaretPos, mAnchorPos);
        const int end = std::max(mCaretPos, mAnchorPos);
        mText.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
        mCaretPos = start;
        mAnchorPos = -1;
    };
    const int length = static_cast<int>(mText.size());

    if (command && ch == 'c') {
        if (HasSelection()) {
            const int start = std::min(mCaretPos, mAnchorPos);
            const int end = std::max(mCaretPos, mAnchorPos);
            // Taken from the displayed string, so a masked field puts mask characters on the
            // clipboard, not its text.
            const std::string shown = GetDisplayString();
            if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
                mWidgetManager->mApp->CopyToClipboard(shown.substr(static_cast<size_t>(start),
                                                                   static_cast<size_t>(end - start)));
        }
        clearSelection = false;
    } else if (command && ch == 'v') {
        const std::string clip =
            mWidgetManager != nullptr && mWidgetManager->mApp != nullptr ? mWidgetManager->mApp->GetClipboard() : "";
        if (!clip.empty()) {
            Font* font = EnsureFont();
            std::string filtered;
            // Takes the clipboard up to its first line break and leaves out characters that have
            // no width in the font or that the listener refuses.
            for (char c : clip) {
                if (c == '\r' || c == '\n')
                    break;
                if (font->CharWidth(static_cast<wchar_t>(static_cast<unsigned char>(c))) != 0 &&
                    mListener->AllowChar(mId, c))
                    filtered += c;
            }
            if (mAnchorPos != -1)
                removeSelection();
            mText.insert(static_cast<size_t>(std::clamp(mCaretPos, 0, static_cast<int>(mText.size()))), filtered);
            mCaretPos += static_cast<int>(filtered.size());
            newUndoStep = true;
        }
    } else if (command && ch == 'z') {
        mEditRunPos = -1;
        // Swapping instead of copying makes a second undo bring the undone text back.
        std::swap(mText, mUndoText);
        std::swap(mCaretPos, mUndoCaretPos);
        std::swap(mAnchorPos, mUndoAnchorPos);
        clearSelection = false;
    } else if (code == 37) {
        if (control) {
            // Passes over the gap first and then the word: in "ab cd" the caret goes from 5 to 3,
            // and then to 0.
            while (mCaretPos > 0 && !IsPartOfWord(mText[static_cast<size_t>(mCaretPos - 1)]))
                --mCaretPos;
            while (mCaretPos > 0 && IsPartOfWord(mText[static_cast<size_t>(mCaretPos - 1)]))
                --mCaretPos;
        } else if (shift || mAnchorPos == -1) {
            // May reach -1 at the start of the text; the clamp after the branches brings it back
            // to 0.
            --mCaretPos;
        } else {
            // With a selection and no Shift, the arrow collapses it to its left edge: 2 to 5
            // leaves the caret at 2.
            mCaretPos = std::min(mCaretPos, mAnchorPos);
        }
    } else if (code == 39) {
        if (control) {
            // Both loops look one character ahead and stop one short; the step after them
            // completes the move. In "ab cd" from 0 they reach 2, and the step gives 3, the start
            // of "cd".
            while (mCaretPos < length - 1 && IsPartOfWord(mText[static_cast<size_t>(mCaretPos + 1)]))
                ++mCaretPos;
            while (mCaretPos < length - 1 && !IsPartOfWord(mText[static_cast<size_t>(mCaretPos + 1)]))
                ++mCaretPos;
        }
        if (shift || mAnchorPos == -1)
            ++mCaretPos;
        else
            mCaretPos = std::max(mCaretPos, mAnchorPos);
    } else if (code == 8) {
        if (length > 0) {
            if (!HasSelection()) {
                if (mCaretPos > 0)
                    mText.erase(static_cast<size_t>(mCaretPos - 1), 1);
                --mCaretPos;
                mAnchorPos = -1;
                // Successive backspaces share one undo step. From caret 5 the first leaves the
                // caret at 4 and mEditRunPos at 3; the next moves the caret to 3, which matches.
                if (mCaretPos != mEditRunPos)
                    newUndoStep = true;
                mEditRunPos = mCaretPos - 1;
            } else {
                removeSelection();
                newUndoStep = true;
            }
        }
    } else if (code == 46) {
        if (length > 0) {
            if (!HasSelection()) {
                if (mCaretPos >= 0 && mCaretPos < length)
                    mText.erase(static_cast<size_t>(mCaretPos), 1);
                // Delete leaves the caret where it is, so repeated presses at the same position
                // match and share one undo step.
                if (mCaretPos != mEditRunPos)
                    newUndoStep = true;
                mEditRunPos = mCaretPos;
            } else {
                removeSelection();
                newUndoStep = true;
            }
        }
    } else if (code == 36) {
        mCaretPos = 0;
    } else if (code == 35) {
        mCaretPos = length;
    } else if (code == 13) {
        mListener->EditWidgetText(mId, mText);
    } else {
        const int c = static_cast<unsigned char>(ch);
        const bool accepted = c >= 32 && c <= kHighestChar && EnsureFont()->StringWidth(std::string(1, ch)) >= 1 &&
                              mListener->AllowChar(mId, ch);
        if (accepted) {
            if (!HasSelection()) {
                // Typing onwards continues the step: a character typed at 5 sets mEditRunPos to 5
                // and moves the caret to 6, which is 5 + 1. Typing elsewhere normally starts a new
                // one.
                if (mCaretPos != mEditRunPos + 1)
                    newUndoStep = true;
                mEditRunPos = mCaretPos;
                // With Shift held the anchor was set above and the selection is kept, so without
                // this a typed capital would end up selected.
                mAnchorPos = -1;
            } else {
                removeSelection();
                newUndoStep = true;
            }
            mText.insert(static_cast<size_t>(std::clamp(mCaretPos, 0, static_cast<int>(mText.size()))), 1, ch);
            ++mCaretPos;
            // Scrolls one character at a time while typing; the call with larger jumps after the
            // branches then usually finds the caret in view.
            FocusCursor(false);
        } else {
            // A digit's key press comes here first with no character. Keeping the selection lets
            // the character that follows replace it.
            clearSelection = false;
        }
    }

    // Cuts from the end, not at the caret: with a limit of 5, an X typed at 2 in "abcde" gives
    // "abXcd". Trimming comes before the clamp so the caret cannot end up past the text.
    if (mMaxChars != -1 && static_cast<int>(mText.size()) > mMaxChars)
        mText.resize(static_cast<size_t>(mMaxChars));
    EnforceMaxPixels();
    mCaretPos = std::clamp(mCaretPos, 0, static_cast<int>(mText.size()));
    if (mCaretPos != oldCaret) {
        mBlinkCounter = 0;
        mCaretShown = true;
    }
    FocusCursor(true);
    if (clearSelection || mAnchorPos == mCaretPos)
        mAnchorPos = -1;

    // Asked after trimming, so the listener judges the text as it would be kept.
    if (!mListener->AllowText(mId, mText)) {
        mText = oldText;
        mCaretPos = oldCaret;
        mAnchorPos = oldAnchor;
    } else if (newUndoStep) {
        mUndoText = oldText;
        mUndoCaretPos = oldCaret;
        mUndoAnchorPos = oldAnchor;
    }
    MarkDirty();
}

// Drops characters from the end until the text fits. Once check fonts exist they alone decide, and
// the text must fit each one that has a limit; a check without its own limit uses mMaxPixels.
void EditWidget::EnforceMaxPixels()
{
    if (mMaxPixels <= 0 && mWidthChecks.empty())
        return;
    if (mWidthChecks.empty()) {
        Font* font = EnsureFont();
        while (!mText.empty() && font->StringWidth(mText) > mMaxPixels)
            mText.pop_back();
        return;
    }
    for (WidthCheck& check : mWidthChecks) {
        const int limit = check.mMaxPixels > 0 ? check.mMaxPixels : mMaxPixels;
        if (limit <= 0 || check.mFont == nullptr)
            continue;
        while (!mText.empty() && check.mFont->StringWidth(mText) > limit)
            mText.pop_back();
    }
}

// Scrolls by 10 characters or by 1 until the caret is in view. mCaretPos must not be negative
// here, or the first loop would never end; ProcessKey clamps it before its last call. Without a
// font nothing can be measured, so scrolling to the right waits.
void EditWidget::FocusCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (mCaretPos < mFirstVisible) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        MarkDirty();
    }
    if (mFont == nullptr)
        return;
    const std::string shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    const int room = mWidth - 8;
    const int caret = std::clamp(mCaretPos, 0, length);
    // Compares the caret's distance from the first visible character with the width less 4 pixels
    // on either side.
    while (room > 0 && mFont->StringWidth(shown.substr(0, static_cast<size_t>(caret))) -
                               mFont->StringWidth(shown.substr(0, static_cast<size_t>(mFirstVisible))) >=
                           room) {
        const int next = std::min(mFirstVisible + step, length - 1);
        // One character wider than the field: scrolling cannot help.
        if (next <= mFirstVisible)
            break;
        mFirstVisible = next;
        MarkDirty();
    }
}

int EditWidget::GetCharAt(int x, int /*y*/)
{
    const std::string shown = GetDisplayString();
    Font* font = EnsureFont();
    int result = 0;
    const int length = static_cast<int>(shown.size());
    for (int i = mFirstVisible; i < length; ++i) {
        const int a = font->StringWidth(shown.substr(static_cast<size_t>(mFirstVisible),
                                                     static_cast<size_t>(i - mFirstVisible)));
        const int b = font->StringWidth(shown.substr(static_cast<size_t>(mFirstVisible),
                                                     static_cast<size_t>(i + 1 - mFirstVisible)));
        // The boundary is the middle of the character, plus 5 for the text's left margin. With
        // characters 10 wide and nothing scrolled, x from 10 gives index 1 and x from 20 gives
        // index 2.
        if (x >= (a + b) / 2 + 5)
            result = i + 1;
    }
    return result;
}

// Spreads anchor and caret to both ends of the word: in "ab cd" with the caret at 4, the anchor
// goes to 3 and the caret to 5. At the end of the text nothing changes. It searches the displayed
// string, so a mask hides the real word bounds.
void EditWidget::HiliteWord()
{
    const std::string shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    if (mCaretPos >= length || mCaretPos < 0)
        return;
    mAnchorPos = mCaretPos;
    while (mAnchorPos > 0 && IsPartOfWord(shown[static_cast<size_t>(mAnchorPos - 1)]))
        --mAnchorPos;
    while (mCaretPos < length - 1 && IsPartOfWord(shown[static_cast<size_t>(mCaretPos + 1)]))
        ++mCaretPos;
    if (mCaretPos < length)
        ++mCaretPos;
}

void EditWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void EditWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    mAnchorPos = -1;
    mCaretPos = GetCharAt(x, y);
    if (clickCount > 1) {
        mWordDrag = true;
        HiliteWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    // The first drag step makes the pressed position the anchor; later steps move the caret alone.
    if (mAnchorPos == -1)
        mAnchorPos = mCaretPos;
    mCaretPos = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y)
{
    Widget::MouseUp(x, y);
}

void EditWidget::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
}

void EditWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    if (mAnchorPos == mCaretPos)
        mAnchorPos = -1;
    // After a multiple click, the word at the point of release is selected in place of whatever
    // the drag had covered.
    if (mWordDrag) {
        mAnchorPos = -1;
        mCaretPos = GetCharAt(x, y);
        mWordDrag = false;
        HiliteWord();
    }
    MarkDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The caret changes state every mBlinkTicks + 1 updates: with 40, at the 41st.
    if (++mBlinkCounter > mBlinkTicks) {
        MarkDirty();
        mBlinkCounter = 0;
        mCaretShown = !mCaretShown;
    }
}

void EditWidget::Draw(Graphics* g)
{
    EnsureFont();
    g->SetColor(GetColor(0));
    g->FillRect(0, 0, mWidth, mHeight);

    DrawTextAndCaret(g, 6);

    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

// Draws the text twice at the same place. The first pass covers the whole field in the normal
// colour; the second is clipped to the selection or the caret and, with the focus look, fills that
// strip and draws the text over it in the selected colour.
void EditWidget::DrawTextAndCaret(Graphics* g, int caretShift)
{
    Font* font = EnsureFont();
    const std::string shown = GetDisplayString();
    const int length = static_cast<int>(shown.size());
    const int first = std::clamp(mFirstVisible, 0, length);
    const auto offset = [&](int index) {
        index = std::clamp(index, 0, length);
        return font->StringWidth(shown.substr(0, static_cast<size_t>(index))) -
               font->StringWidth(shown.substr(0, static_cast<size_t>(first)));
    };
    const bool focusLook = mHasFocus || mSelectionAlwaysShown;
    const int textY = (mHeight - font->GetHeight()) / 2 + font->GetAscent();
    for (int pass = 0; pass < 2; ++pass) {
        // A context of its own for each pass, freed at the pass's end, keeps the first clip from
        // narrowing the second.
        std::unique_ptr<Graphics> context(g->Create());
        context->SetFont(font);
        if (pass == 0) {
            context->ClipRect(4, 0, mWidth - 8, mHeight);
        } else {
            // Without a selection the strip is the caret, 2 pixels wide: offset 30 and shift 6
            // give 36 to 38. When the caret is hidden, a moves up to 38 as well and the strip has
            // no width.
            int a = offset(mCaretPos) + caretShift;
            int b = a + 2;
            if (HasSelection())
                b = offset(mAnchorPos);
            if (!mCaretShown)
                a += 2;
            // Ends of a selection scrolled out of view are pulled in to the edges of the text
            // area.
            a = std::clamp(a, 0, std::max(0, mWidth - 8));
            b = std::clamp(b, 0, std::max(0, mWidth - 8));
            context->ClipRect(std::min(a, b) + 4, (mHeight - font->GetHeight()) / 2, std::abs(b - a),
                              font->GetHeight());
            if (focusLook) {
                context->SetColor(GetColor(3));
                context->FillRect(0, 0, mWidth, mHeight);
            }
        }
        context->SetColor(pass == 1 && focusLook ? GetColor(4) : GetColor(2));
        context->DrawString(shown.substr(static_cast<size_t>(first)), 4, textY);
    }

}

} // namespace Talvo
