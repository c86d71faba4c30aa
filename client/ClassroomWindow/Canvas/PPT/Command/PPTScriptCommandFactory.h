#pragma once

class QString;

namespace LS {

class PPTScriptCommand;
class PPTWebEngineView;

// Chooses the command that moves the slide player to a wanted position. Older players
// (version 0 or below) play a single step's animation only through their own next and
// previous functions, so a move of one step is sent as such; every other move is a jump.
class PPTScriptCommandFactory
{
public:
    enum CommandType { Goto = 0, Next = 1, Prev = 2 };

    explicit PPTScriptCommandFactory(PPTWebEngineView *window);

    void setVersion(int version) { m_version = version; }
    int version() const { return m_version; }

    // Every create returns a new command, a child of the window, that the caller keeps.
    PPTScriptCommand *createGotoCommand(int slide, int step);
    PPTScriptCommand *createGotoCommandV1(int slide, int step);
    // Prev: one step back from the window's position; otherwise a jump to (slide, step).
    PPTScriptCommand *createCommand(CommandType type, int slide, int step);

private:
    PPTScriptCommand *createJump(int slide, int step);
    // The click count of a slide, -1 when the page has not told it (yet).
    int clickCount(int slide) const;

    PPTWebEngineView *m_window;
    int m_version = 0;
};

} // namespace LS
