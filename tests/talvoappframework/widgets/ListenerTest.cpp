/*
 * Checks the default bodies that the two listener interfaces give their handlers, so a listener
 * may override only what it needs.
 */
#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/widgets/EditListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Overrides only the one-argument press, as most screens do.
class PressCounter : public Talvo::ButtonListener {
public:
    void ButtonPress(int id) override { mPressed.push_back(id); }
    std::vector<int> mPressed;
};

TEST(ListenerTest, PressWithClicksReachesTheOneArgumentForm)
{
    PressCounter counter;
    Talvo::ButtonListener* listener = &counter;
    // Called through the base pointer, because the one-argument override hides the two-argument
    // form in PressCounter's own scope; the click count, 2 or 1, is dropped on the way.
    listener->ButtonPress(7, 2);
    listener->ButtonPress(8, 1);
    listener->ButtonDepress(7);
    EXPECT_EQ(counter.mPressed, (std::vector<int>{7, 8}));
}

TEST(ListenerTest, DefaultEditListenerLetsEverythingThrough)
{
    Talvo::EditListener listener;
    EXPECT_TRUE(listener.AllowKey(1, Talvo::KEYCODE_TAB));
    EXPECT_TRUE(listener.AllowChar(1, '\0'));
    EXPECT_TRUE(listener.AllowText(1, "anything"));
    listener.EditWidgetText(1, "done");
}

} // namespace
