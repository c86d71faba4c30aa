/*
 * Compares the wanted position with the window's current slide and step and picks a next, previous
 * or jump command. With a version above 0 every move becomes a jump; otherwise
 * createGotoCommandV1() looks for single steps first. Slide changes count as single steps only
 * when the click count of the current slide is known.
 */
#include "PPTScriptCommandFactory.h"

#include "PPTScriptCommand.h"

#include "ClassroomWindow/Canvas/PPT/PPTWebEngineView.h"

#include <QDebug>

namespace LS {

PPTScriptCommandFactory::PPTScriptCommandFactory(PPTWebEngineView *window) : m_window(window) {}

int PPTScriptCommandFactory::clickCount(int slide) const
{
    const QVector<int> &counts = m_window->clickCounts();
    // Slides count from 1, so slide 1 reads index 0; slide 0 or one past the list gives -1.
    return slide >= 1 && slide <= counts.size() ? counts.at(slide - 1) : -1;
}

PPTScriptCommand *PPTScriptCommandFactory::createJump(int slide, int step)
{
    return new PPTJumpToCommand(slide, step, m_window);
}

PPTScriptCommand *PPTScriptCommandFactory::createGotoCommand(int slide, int step)
{
    if (m_version <= 0)
        return createGotoCommandV1(slide, step);
    return createJump(slide, step);
}

PPTScriptCommand *PPTScriptCommandFactory::createGotoCommandV1(int slide, int step)
{
    // A jump names its target outright, while next and previous depend on where the player stands
    // when the script runs.
    if (m_window->isPlaying())
        return createJump(slide, step);
    const int s = m_window->currentSlide();
    const int t = m_window->currentStep();
    const int current = clickCount(s);
    const bool known = current >= 0;
    // From slide 2, step 1, a wish for 2/2 is a next. If slide 2 has 3 clicks, so is 3/0 from 2/3;
    // with its count unknown, that becomes a jump.
    if ((slide == s && step == t + 1) || (known && slide == s + 1 && step == 0 && t == current)) {
        qDebug().nospace() << "SYNC PPTNext, slide: " << slide << ", step: " << step;
        return new PPTNextCommand(m_window);
    }
    if ((slide == s && step == t - 1) || (known && t == 0 && slide == s - 1 && step == current)) {
        qDebug().nospace() << "SYNC PPTPrev, slide: " << slide << ", step: " << step;
        return new PPTPrevCommand(m_window);
    }
    qDebug().nospace() << "SYNC PPTJumpTo, slide: " << slide << ", step: " << step;
    return createJump(slide, step);
}

PPTScriptCommand *PPTScriptCommandFactory::createCommand(CommandType type, int slide, int step)
{
    const int s = m_window->currentSlide();
    // Next is handled like Goto, and so is Prev while the window reports no slide of 1 or above.
    // Past this point the passed slide and step are not used.
    if (type != Prev || s < 1)
        return createJump(slide, step);
    const int t = m_window->currentStep();
    int targetSlide = s;
    int targetStep = t - 1;
    if (t <= 0) {
        // From the first slide the player is asked for "slide 0" at the first slide's last
        // step; a count the page has not told yet is taken as 0.
        targetSlide = s - 1;
        // At slide 3, step 0, with 4 clicks on slide 2, the target is slide 2, step 4.
        targetStep = qMax(0, clickCount(s == 1 ? 1 : s - 1));
    }
    if (m_version <= 0)
        return createGotoCommandV1(targetSlide, targetStep);
    return createJump(targetSlide, targetStep);
}

} // namespace LS
