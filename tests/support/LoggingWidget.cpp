/*
 * Records the toolkit's calls on a widget as text lines that tests can compare. Each handler logs
 * its name and arguments through Log, which puts the widget's name in front, and Calls later
 * filters the log by that prefix. Several handlers pass the call on to the base class, while the
 * others only record it. Update, UpdateF and Draw are always counted but logged only on request,
 * and the first two also run a test's hook.
 */
#include "tests/support/LoggingWidget.h"

#include "talvoappframework/graphics/Graphics.h"

#include <utility>

namespace TalvoTest {

namespace {

std::string Args(std::initializer_list<int> values)
{
    std::string text;
    for (const int v : values) {
        if (!text.empty())
            text += ',';
        text += std::to_string(v);
    }
    return text;
}

} // namespace

LoggingWidget::LoggingWidget(std::string name, std::vector<std::string>* sharedLog)
    : mName(std::move(name)), mLog(sharedLog != nullptr ? sharedLog : &mOwnLog)
{
}

LoggingWidget::~LoggingWidget() = default;

void LoggingWidget::Log(const std::string& line)
{
    mLog->push_back(mName + " " + line);
}

// Matches whole event names: the space after the prefix keeps "MouseDown" from matching
// "MouseDownButton". For widget "w", the line "w MouseDown 3,4,1" gives "3,4,1". A line without
// arguments gives an empty string, so the size of the result is still the number of calls.
std::vector<std::string> LoggingWidget::Calls(const std::string& event) const
{
    std::vector<std::string> calls;
    const std::string prefix = mName + " " + event;
    for (const std::string& line : *mLog) {
        if (line == prefix)
            calls.emplace_back();
        else if (line.compare(0, prefix.size() + 1, prefix + " ") == 0)
            calls.push_back(line.substr(prefix.size() + 1));
    }
    return calls;
}

void LoggingWidget::Update()
{
    // The base class runs first here, so the hook sees the widget after its own update; UpdateF
    // does the reverse and runs the hook before the base.
    Widget::Update();
    ++mUpdates;
    if (mLogUpdates)
        Log("Update");
    if (mOnUpdate)
        mOnUpdate();
}

void LoggingWidget::UpdateF(float frac)
{
    ++mUpdateFs;
    if (mLogUpdates)
        Log("UpdateF");
    if (mOnUpdateF)
        mOnUpdateF();
    Widget::UpdateF(frac);
}

void LoggingWidget::Draw(Talvo::Graphics* g)
{
    ++mDraws;
    if (mLogUpdates)
        Log("Draw");
    // The rectangle starts at 0, 0, not at the widget's position, so it relies on a graphics
    // context already moved to the widget.
    if (mFill.mAlpha > 0) {
        g->SetColor(mFill);
        g->FillRect(0, 0, mWidth, mHeight);
    }
}

void LoggingWidget::AddedToManager(Talvo::WidgetManager* manager)
{
    // Logged before the base call, so lines caused by the base class come after this one in a
    // shared log.
    Log("AddedToManager");
    Widget::AddedToManager(manager);
}

void LoggingWidget::RemovedFromManager(Talvo::WidgetManager* manager)
{
    Log("RemovedFromManager");
    Widget::RemovedFromManager(manager);
}

void LoggingWidget::GotFocus()
{
    Log("GotFocus");
    Widget::GotFocus();
}

void LoggingWidget::LostFocus()
{
    Log("LostFocus");
    Widget::LostFocus();
}

void LoggingWidget::KeyChar(char ch)
{
    Log("KeyChar " + std::to_string(static_cast<int>(ch)));
}

void LoggingWidget::KeyDown(Talvo::KeyCode key)
{
    Log("KeyDown " + std::to_string(key));
    Widget::KeyDown(key);
}

void LoggingWidget::KeyUp(Talvo::KeyCode key)
{
    Log("KeyUp " + std::to_string(key));
}

void LoggingWidget::MouseEnter()
{
    Log("MouseEnter");
}

void LoggingWidget::MouseLeave()
{
    Log("MouseLeave");
}

void LoggingWidget::MouseMove(int x, int y)
{
    Log("MouseMove " + Args({x, y}));
}

void LoggingWidget::MouseDown(int x, int y, int clickCount)
{
    Log("MouseDown " + Args({x, y, clickCount}));
    Widget::MouseDown(x, y, clickCount);
}

void LoggingWidget::MouseDown(int x, int y, int button, int clicks)
{
    // The overload with a button logs under its own name, so Calls can tell the two forms of
    // MouseDown apart.
    Log("MouseDownButton " + Args({x, y, button, clicks}));
}

void LoggingWidget::MouseUp(int x, int y)
{
    Log("MouseUpAt " + Args({x, y}));
}

void LoggingWidget::MouseUp(int x, int y, int clickCount)
{
    Log("MouseUp " + Args({x, y, clickCount}));
    Widget::MouseUp(x, y, clickCount);
}

void LoggingWidget::MouseUp(int x, int y, int button, int clicks)
{
    Log("MouseUpButton " + Args({x, y, button, clicks}));
}

void LoggingWidget::MouseDrag(int x, int y)
{
    Log("MouseDrag " + Args({x, y}));
}

void LoggingWidget::MouseWheel(int delta)
{
    Log("MouseWheel " + std::to_string(delta));
}

} // namespace TalvoTest
