#pragma once
// A scripted player for the application's main loop: a list of named
// steps, each an action taken once and a condition polled every tick until
// it holds or the step's tick limit runs out.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TalvoTest {

struct ScriptStep {
    std::string           mName;
    std::function<void()> mAction;  // may be empty
    std::function<bool()> mDone;    // polled once per tick after the action; empty: done at once
    int                   mTickLimit = 600;
};

class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptStep> steps) : mSteps(std::move(steps)) {}

    /// One tick of the script; call it inside each fixed tick. Returns true
    /// while the script still runs.
    bool Tick()
    {
        while (Running()) {
            ScriptStep& step = mSteps[mCurrent];
            if (!mStarted) {
                mStarted = true;
                mTicks = 0;
                if (step.mAction)
                    step.mAction();
                // Events the action pushed arrive on the next tick.
                if (step.mDone)
                    return true;
            }
            if (!step.mDone || step.mDone()) {
                Next();
                continue;
            }
            if (++mTicks > step.mTickLimit)
                mFailure = "step \"" + step.mName + "\" was not done within " + std::to_string(step.mTickLimit) +
                           " ticks";
            return Running();
        }
        return false;
    }

    /// After the loop has ended: the step then running gets a last look
    /// (a step that shuts the application down is seen done here).
    void Finish()
    {
        if (Running() && mStarted && mSteps[mCurrent].mDone && mSteps[mCurrent].mDone())
            Next();
        if (Running() && mFailure.empty())
            mFailure = "the application ended during step \"" + mSteps[mCurrent].mName + "\"";
    }

    bool Running() const { return mFailure.empty() && mCurrent < mSteps.size(); }
    bool Passed() const { return mFailure.empty() && mCurrent == mSteps.size(); }
    const std::string& Failure() const { return mFailure; }
    /// The name of the step running, or "" once the script is over.
    std::string Current() const { return mCurrent < mSteps.size() ? mSteps[mCurrent].mName : ""; }
    int TicksInStep() const { return mTicks; }

private:
    void Next()
    {
        ++mCurrent;
        mStarted = false;
    }

    std::vector<ScriptStep> mSteps;
    size_t                  mCurrent = 0;
    bool                    mStarted = false;
    int                     mTicks = 0;
    std::string             mFailure;
};

} // namespace TalvoTest
