#pragma once
#include "talvoappframework/widgets/EditWidget.h"  // base class

namespace Talvo {

/// The game's name-entry box: the edit field in the game's font and colours
/// on the dialog tile inside a small frame, sized in frame tiles, passing
/// every key-down on to its parent dialog. Needs "Init" bound first.
class CEditWidget : public EditWidget {
public:
    CEditWidget(int id, EditListener* listener);
    ~CEditWidget() override;

    using EditWidget::Resize;
    /// (x, y) is the frame's outer corner; cols and rows are frame tiles.
    void Resize(int x, int y, int cols, int rows) override;
    void KeyDown(KeyCode key) override;
    void Draw(Graphics* g) override;
    /// A box holding mMaxChars characters takes no further typed one (not
    /// even in the middle, where the field would drop its last character):
    /// what was typed is never cut short unseen. Replacing a selection,
    /// pasting (cut to the limit) and the Command keys work as ever.
    void ProcessKey(KeyCode key, char ch) override;

    int m_nFrameCols = 2;
    int m_nFrameRows = 2;
};

} // namespace Talvo
