#pragma once
#include "talvoappframework/core/Color.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

/// A widget that writes every call the toolkit makes on it to a log, as
/// "name Event args" lines, and fills its rectangle in mFill when drawn.
/// Widgets can share one log (mLog) to show the order across them.
class LoggingWidget : public Talvo::Widget {
public:
    explicit LoggingWidget(std::string name = "w", std::vector<std::string>* sharedLog = nullptr);
    ~LoggingWidget() override;

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(Talvo::Graphics* g) override;
    void AddedToManager(Talvo::WidgetManager* manager) override;
    void RemovedFromManager(Talvo::WidgetManager* manager) override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char ch) override;
    void KeyDown(Talvo::KeyCode key) override;
    void KeyUp(Talvo::KeyCode key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y) override;
    void MouseWheel(int delta) override;

    /// The log lines of this widget's Event (e.g. "MouseDown"), args only.
    std::vector<std::string> Calls(const std::string& event) const;
    void Log(const std::string& line);

    std::string               mName;
    std::vector<std::string>  mOwnLog;
    std::vector<std::string>* mLog;          // mOwnLog unless shared
    Talvo::Color              mFill{0, 0, 0, 0};  // alpha 0: draws nothing
    bool                      mLogUpdates = false;  // Update/UpdateF/Draw are frequent
    int                       mUpdates = 0;
    int                       mUpdateFs = 0;
    int                       mDraws = 0;
    std::function<void()>     mOnUpdate;  // runs inside Update
    std::function<void()>     mOnUpdateF; // runs inside UpdateF
};

} // namespace TalvoTest
