#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

#include <vector>

namespace Talvo {

class GameApp;

/// The play field. So far only what the application needs of it: the
/// registry of live boards and their pause state, which focus changes and
/// the quit confirmation drive.
class Board : public Widget {
public:
    explicit Board(GameApp* app = nullptr);
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void Pause(bool paused, bool focusLost, bool showText);
    /// Saves the running game; a board without a running level has none.
    virtual void ExitSave() {}
    /// Whether ExitSaveAll may save this board: it runs a level past the
    /// launcher's entry slide and has not lost it.
    virtual bool HasSavableGame() const { return false; }

    /// Losing the focus pauses every board; regaining it clears the focus
    /// flag but leaves each board paused until the player resumes it.
    static void PauseAllBoards(bool focusLost);
    /// Entering the quit confirmation pauses every board; leaving it puts
    /// back each board's pause as it was before.
    static void PauseAllBoardsExit(bool entering);
    /// True when a live board is paused or lost the focus; the answer is
    /// kept in m_bstatAnyBoardPaused.
    static bool IsAnyBoardPaused();
    static void ExitSaveAll();

    GameApp* mApp;                   // borrowed
    bool     mPausedBeforeExit = false;
    bool     mPaused = false;
    bool     mFocusLost = false;
    bool     mShowPauseText = true;

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;
};

} // namespace Talvo
