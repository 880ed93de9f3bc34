#pragma once
#include "talvoappframework/ButtonListener.h"
#include "talvoappframework/Widget.h"

#include <string>

namespace Talvo {

class DialogListener;
class Image;

/// The framework's message dialog: a header, body lines, a footer and up to
/// two buttons (1000 Yes/OK/the footer button, 1001 No/Cancel) whose clicks
/// go to the dialog listener, always the application. This body keeps the
/// result protocol; its frame and buttons are drawn once images exist.
class Dialog : public Widget, public ButtonListener {
public:
    enum { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    enum { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001, ID_FOOTER = 1000 };
    static constexpr int kNoResult = 2147483647;

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    bool IsModal() const { return mIsModal; }
    /// The height that fits the texts at this width.
    virtual int GetPreferredHeight(int width);

    /// Runs main-loop steps until a button was released, the dialog left the
    /// widget manager or a step refused; with autoKill the application then
    /// kills the dialog. Returns mResult.
    int WaitForResult(bool autoKill);

    int             mId;
    int             mResult = kNoResult;
    bool            mIsModal;
    int             mButtonMode;
    std::string     mDialogHeader;
    std::string     mDialogLines;
    std::string     mDialogFooter;
    Image*          mComponentImage;        // borrowed
    Image*          mButtonComponentImage;  // borrowed
    DialogListener* mDialogListener;        // the application
};

} // namespace Talvo
