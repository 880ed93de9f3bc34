#pragma once
#include "talvoappframework/widgets/ButtonListener.h"  // second base
#include "talvoappframework/widgets/Insets.h"          // insets are held by value
#include "talvoappframework/widgets/Widget.h"          // base class

#include <string>

namespace Talvo {

class DialogButton;
class DialogListener;
class Font;
class Graphics;
class Image;
class WidgetManager;

/// Button captions, set once at start.
extern std::string DIALOG_YES_STRING;
extern std::string DIALOG_NO_STRING;
extern std::string DIALOG_OK_STRING;
extern std::string DIALOG_CANCEL_STRING;

/// The framework's message dialog: a header, word-wrapped lines, a footer
/// and up to two buttons (1000 Yes/OK/the footer button, 1001 No/Cancel)
/// whose clicks go to the application's dialog side. It can be dragged
/// about the screen; the released button's id becomes its result.
class Dialog : public Widget, public ButtonListener {
public:
    enum { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    enum { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001, ID_FOOTER = 1000 };
    static constexpr int kNoResult = 2147483647;

    /// Images are borrowed and may be null; made only while the application exists.
    Dialog(Image* frameImage, Image* buttonImage, int id, bool isModal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    ~Dialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OrderInManagerChanged() override;
    void SetColor(int index, const Color& color) override;
    using Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    /// The height that fits the texts at this width.
    virtual int  GetPreferredHeight(int width);
    virtual bool IsModal();
    /// Runs main-loop steps until a button was released, the dialog left the
    /// widget manager or a step refused; with autoKill the application then
    /// kills the dialog. Returns mResult.
    virtual int  WaitForResult(bool autoKill);
    void         ButtonPress(int id) override;
    void         ButtonDepress(int id) override;
    void         ButtonDownTick(int id) override;

    void EnsureFonts();

    DialogListener* mDialogListener;  // borrowed: the application
    Image*          mFrameImage;      // borrowed; null draws a plain panel
    DialogButton*   mYesButton = nullptr;  // owned
    DialogButton*   mNoButton = nullptr;   // owned
    std::string     mHeader;
    std::string     mFooter;
    std::string     mLines;
    int             mButtonMode;
    Font*           mHeaderFont = nullptr;  // owned
    Font*           mLinesFont = nullptr;   // owned
    int             mLinesAlign = 0;
    int             mLineSpacingExtra = 0;
    int             mButtonHeight;
    Insets          mContentInsets;
    Insets          mFrameInsets{24, 24, 24, 24};
    int             mHeaderGap = 10;
    bool            mDragging = false;
    int             mGrabX = 0;
    int             mGrabY = 0;
    int             mId;
    bool            mIsModal;
    int             mResult = kNoResult;
    int             mButtonGap = 8;
    int             mButtonMargin = 0;
};

} // namespace Talvo
