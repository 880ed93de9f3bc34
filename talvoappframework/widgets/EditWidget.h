#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

#include <list>
#include <string>

namespace Talvo {

class EditListener;
class Font;
class Graphics;

/// A single-line text entry with caret, selection, one-step undo, limits by
/// characters and by pixels, an optional password mask and clipboard copy
/// and paste. The listener is consulted before every key, character and text.
class EditWidget : public Widget {
public:
    /// A further font the text must fit; maxPixels 0 or less: the widget's.
    struct WidthCheck {
        Font* mFont;  // owned
        int   mMaxPixels;
    };

    /// listener must not be null: it is called unchecked.
    EditWidget(int id, EditListener* listener);
    EditWidget(const EditWidget&) = delete;
    EditWidget& operator=(const EditWidget&) = delete;
    ~EditWidget() override;

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* g) override;
    using Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char ch) override;
    void KeyDown(KeyCode key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    virtual void ProcessKey(KeyCode key, char ch);
    virtual void HiliteWord();
    /// Stores duplicates; the caller keeps its fonts.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    /// Selects the whole text; no listener, no limits, undo unchanged.
    virtual void SetText(const std::string& text, bool resetScroll = true);
    virtual bool IsPartOfWord(char ch);
    virtual int  GetCharAt(int x, int y);
    virtual void FocusCursor(bool bigJump);

    std::string GetDisplayString();
    void        EnforceMaxPixels();
    void        AddWidthCheckFont(Font* font, int maxPixels);
    void        ClearWidthCheckFonts();

    int                   mId;
    std::string           mText;
    std::string           mMaskedText;
    Font*                 mFont = nullptr;  // owned
    std::list<WidthCheck> mWidthChecks;
    EditListener*         mListener;  // borrowed
    bool                  mCaretShown = false;
    bool                  mSelectionAlwaysShown = false;
    bool                  mWordDrag = false;
    int                   mCaretPos = 0;
    int                   mAnchorPos = -1;  // -1: no selection
    int                   mBlinkCounter = 0;
    int                   mBlinkTicks = 40;
    int                   mFirstVisible = 0;
    int                   mMaxChars = -1;   // -1: no limit
    int                   mMaxPixels = -1;  // 0 or less: no limit
    char                  mPasswordChar = 0;
    std::string           mUndoText;
    int                   mUndoCaretPos = 0;
    int                   mUndoAnchorPos = 0;
    int                   mEditRunPos = 0;

protected:
    /// The text in colour 2 and, over the caret or the selection, in colour
    /// 4 on colour 3; the caret bar starts caretShift pixels past its offset.
    void DrawTextAndCaret(Graphics* g, int caretShift);

private:
    bool HasSelection() const;
    /// Input measures with the font, so a field typed into before its first
    /// draw makes the default font at once.
    Font* EnsureFont();
    void  SetAppCursor(int cursorId);
};

} // namespace Talvo
