#pragma once
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/LoggingWidget.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TalvoTest {

/// A widget manager on an 800 × 600 screen and logging widgets that all
/// write to one log. Every widget made here leaves the tree before it goes.
class WidgetFixture : public ::testing::Test {
protected:
    ~WidgetFixture() override
    {
        // Also the widgets a test took out of the tree, with their children.
        for (auto& widget : mOwned) {
            if (widget->mParent != nullptr)
                widget->mParent->RemoveWidget(widget.get());
            widget->RemoveAllWidgets(false, true);
        }
    }

    LoggingWidget* Make(const std::string& name, int x, int y, int width, int height,
                          Talvo::WidgetContainer* parent = nullptr)
    {
        mOwned.push_back(std::make_unique<LoggingWidget>(name, &mLog));
        LoggingWidget* widget = mOwned.back().get();
        widget->Resize(x, y, width, height);
        if (parent == nullptr)
            parent = mManager;
        parent->AddWidget(widget);
        return widget;
    }

    /// Log lines since the last call.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> lines;
        lines.swap(mLog);
        return lines;
    }

    std::vector<std::string>                      mLog;
    std::vector<std::unique_ptr<LoggingWidget>> mOwned;
    WidgetTestApp                                 mApp;
    Talvo::WidgetManager*                         mManager = mApp.mWidgetManager;
};

} // namespace TalvoTest
