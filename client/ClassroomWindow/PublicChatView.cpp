/*
 * Arranges a message list, a tool row, an input box and an emotion picker in one of three fixed
 * layouts, chosen by adjustView. A typed line goes from the input box through onInputSent to
 * Helper and enters the list once sending has succeeded; received lines come in through
 * insertMessage and notices through addSystemMessage. The personal and the room-wide ban are
 * separate flags, joined for everyone but staff. The ban setters read m_staff, so the identity has
 * to be set before them.
 */
#include "PublicChatView.h"

#include "ChatDisplayView.h"
#include "ChatEmotionView.h"
#include "ChatInputView.h"
#include "ChatToolbarView.h"
#include "ClassroomWindow.h"
#include "Helper.h"

#include "Base/LocaleText.h"

#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

namespace LS {

namespace {

// One way of showing the panel: its fixed size, the places of its children in panel coordinates,
// and a style sheet that selects by object name, so the children do not inherit the frame.
struct Mode
{
    QSize size;
    QPoint displayAt;
    QPoint toolbarAt;
    QPoint inputAt;
    const char *styleSheet;
};

const Mode kEmbedded = {
    QSize(290, 442), QPoint(10, 41), QPoint(10, 322), QPoint(23, 362),
    "QFrame#PublicChatView { border-image:url(:/Image/ChatView/PublicChatFrame2x.png) }"};
const Mode kStandalone = {
    QSize(272, 412), QPoint(1, 31), QPoint(1, 312), QPoint(14, 352),
    "QFrame#PublicChatView { border-image:url(:/Image/ChatView/PublicChatStandaloneFrame2x.png) }"};

// Lines only: a title strip over the message list, drawn by the style sheet instead of the
// frame pictures that have room for the input box.
const Mode kReadOnly = {
    QSize(272, 322), QPoint(1, 31), QPoint(), QPoint(),
    "QFrame#PublicChatView { background: #333333; border: 1px solid #444444; border-radius: "
    "6px; }"};
// Ends at y = 30, right above the message list, which kReadOnly puts at y = 31; the two have to
// move together.
const QRect kReadOnlyTitle(1, 1, 270, 30);

// The strip by which a standalone panel is dragged.
const QRect kDragStrip(0, 0, 270, 30);
// In the coordinates of the message list, which is the picker's parent, not of the panel.
const QPoint kEmotionViewAt(3, 127);

// One chance in four, and one in eight, that a run of sixes, or of ones, opens the game.
constexpr quint32 kSixesBelow = 1u << 30;
constexpr quint64 kOnesScale = 80;
constexpr quint64 kOnesBelow = 10;

} // namespace

PublicChatView::PublicChatView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PublicChatView"));
    m_inputView = new ChatInputView(this);
    m_displayView = new ChatDisplayView(this);
    m_toolbarView = new ChatToolbarView(this);
    m_emotionView = new ChatEmotionView(m_displayView);
    m_emotionView->QWidget::hide();
    m_emotionView->move(kEmotionViewAt);
    setFocusProxy(m_inputView);
    if (!parent)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    adjustView();

    connect(m_inputView, &ChatInputView::inputFast, this, &PublicChatView::onInputFast);
    connect(m_inputView, &ChatInputView::inputSent, this, &PublicChatView::onInputSent);
    connect(m_toolbarView, &ChatToolbarView::toolButtonClicked, this,
            &PublicChatView::onToolButtonClicked);
    // Passed on as the panel's own signal; no ban flag changes on the click.
    connect(m_toolbarView, &ChatToolbarView::prohibitButtonClicked, this,
            &PublicChatView::prohibitButtonClicked);
}

// QWidget::show is not virtual, so the refresh happens only when the call is made on a
// PublicChatView; setVisible(true) or a call through a QWidget pointer skips it.
void PublicChatView::show()
{
    QFrame::show();
    m_displayView->refresh();
}

void PublicChatView::hide()
{
    QFrame::hide();
}

bool PublicChatView::isStandalone() const
{
    return parentWidget() == nullptr;
}

// Qt hides a widget when its parent or window flags change, so the caller has to show the panel
// again; the early return spares an unchanged panel that. A drag in progress is dropped, because
// its offset was measured in the former parent's coordinates.
void PublicChatView::setParent(QWidget *parent)
{
    if (parent == parentWidget())
        return;
    QFrame::setParent(parent);
    m_dragOffset.reset();
    if (isStandalone())
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    adjustView();
}

void PublicChatView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_inputView->setVisible(!readOnly);
    m_toolbarView->setVisible(!readOnly);
    setFocusProxy(readOnly ? nullptr : m_inputView);
    // The label is made on first need and kept. It has to be shown explicitly, since a child added
    // to a visible parent stays hidden.
    if (readOnly && !m_title) {
        m_title = new QLabel(text("IDS_CHAT"), this);
        m_title->setObjectName(QStringLiteral("PublicChatTitle"));
        m_title->setGeometry(kReadOnlyTitle);
    }
    if (m_title)
        m_title->setVisible(readOnly);
    adjustView();
}

void PublicChatView::clearMessages()
{
    m_displayView->clearMessages();
}

void PublicChatView::adjustView()
{
    // Read-only wins over standalone, so such a panel looks the same with or without a parent. Its
    // tool row and input box move to the corner, but setReadOnly has hidden them.
    const Mode &mode = m_readOnly ? kReadOnly : isStandalone() ? kStandalone : kEmbedded;
    setFixedSize(mode.size);
    m_displayView->move(mode.displayAt);
    m_toolbarView->move(mode.toolbarAt);
    m_inputView->move(mode.inputAt);
    setStyleSheet(QLatin1String(mode.styleSheet));
}

void PublicChatView::setIdentity(bool staff)
{
    m_staff = staff;
    m_inputView->setIdentity(staff);
    m_toolbarView->setIdentity(staff);
}

void PublicChatView::applyProhibit(bool prohibit)
{
    m_inputView->setProhibit(prohibit);
    m_toolbarView->setProhibit(prohibit);
    // Without the proxy, giving the panel the focus no longer leads into the barred input box.
    setFocusProxy(prohibit ? nullptr : m_inputView);
}

void PublicChatView::setProhibit(bool prohibit)
{
    m_prohibit = prohibit;
    updateProhibit();
}

void PublicChatView::updateProhibit()
{
    if (m_staff)
        return;
    // Either ban is enough: lifting the personal one while the room-wide one holds gives false ||
    // true, and the box stays barred.
    applyProhibit(m_prohibit || m_globalProhibit);
}

void PublicChatView::setGlobalProhibit(bool prohibit, bool force)
{
    // A repeated state is dropped here, so the list does not get the same notice twice.
    if (!force && prohibit == m_globalProhibit)
        return;
    m_globalProhibit = prohibit;
    if (m_staff)
        m_toolbarView->setGlobalProhibit(prohibit);
    else
        applyProhibit(m_prohibit || prohibit);
    if (prohibit || !force)
        addProhibitMessage(prohibit);
}

void PublicChatView::onProhibitButtonClicked(bool prohibit)
{
    addProhibitMessage(prohibit);
}

void PublicChatView::addProhibitMessage(bool prohibit)
{
    addSystemMessage(text(prohibit ? "IDS_PROHIBIT_ON" : "IDS_PROHIBIT_OFF"));
}

void PublicChatView::addSystemMessage(const QString &line)
{
    m_displayView->insertMessage(-1, ChatDisplayView::SystemChatMessage, line);
}

void PublicChatView::insertMessage(int uid, const QString &message)
{
    m_displayView->insertMessage(uid, ChatDisplayView::PeerChatMessage, message);
}

void PublicChatView::onInputFast()
{
    addSystemMessage(text("IDS_SEND_TOO_FAST"));
}

void PublicChatView::onInputSent(QString message)
{
    if (!m_displayView)
        return;
    if (!Helper::sendChatMessage(message)) {
        addSystemMessage(text("IDS_SEND_FAILED"));
        // The line was not sent: it goes back into the box to be sent again.
        m_inputView->restoreLastInput();
        return;
    }
    // Tested only for a line that was really sent. The line is added below in any case, even when
    // haveARelax has just hidden the panel.
    if (wantsRelax(message))
        haveARelax();
    m_displayView->insertMessage(int(Helper::getUserId()), ChatDisplayView::MyChatMessage, message);
}

// The localised phrase always counts. Otherwise the line must be a number made of three or more
// sixes, or of one or more ones, and win its draw. A run of sixes that loses the first draw cannot
// win the second, because the ones pattern does not match it.
bool PublicChatView::wantsRelax(const QString &message) const
{
    if (!ClassroomWindow::GetCurrentClassroom())
        return false;
    if (message == text("IDS_HAVE_A_RELAX"))
        return true;
    bool number = false;
    // The int range limits the length of a run: nine sixes or ten ones still fit, while ten sixes
    // or eleven ones exceed 2147483647 and are refused.
    message.toInt(&number, 10);
    if (!number)
        return false;
    static const QRegularExpression sixes(QStringLiteral("^[6]{3,}$"));
    static const QRegularExpression ones(QStringLiteral("^[1]{1,}$"));
    if (Helper::randomNumber() < kSixesBelow && sixes.match(message).hasMatch())
        return true;
    // Scales a 32-bit number to 0 to 79, in 64 bits because the product would overflow 32. 2^29
    // gives exactly 10 and is the first value to fail, so one eighth of the range passes.
    const quint64 scaled = (quint64(Helper::randomNumber()) * kOnesScale) >> 32;
    return scaled < kOnesBelow && ones.match(message).hasMatch();
}

void PublicChatView::haveARelax()
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom)
        return;
    classroom->haveARelax();
    hide();
}

// Waits for the choice in a nested event loop, so other events, further clicks included, are still
// handled meanwhile. m_choosingEmotion keeps such a click from opening a second loop inside the
// first.
void PublicChatView::onToolButtonClicked(int id)
{
    if (id != ChatToolbarView::EmotionButton || m_choosingEmotion)
        return;
    m_choosingEmotion = true;
    // Tells after the loop whether the panel still exists; if not, no member may be touched.
    QPointer<PublicChatView> self(this);
    m_emotionView->show();
    m_toolbarView->reset();

    int chosen = -1;
    QEventLoop loop;
    // The loop is the context object, so the connection ends with it and the lambda cannot outlive
    // the locals it refers to.
    connect(m_emotionView, &ChatEmotionView::emotionChosen, &loop, [&](int number) {
        chosen = number;
        loop.quit();
    });
    // The panel may go with the class while the picker is open.
    connect(m_emotionView, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (!self)
        return;
    m_choosingEmotion = false;
    m_emotionView->hide();
    // -1 means that nothing was chosen: the input box keeps its text and does not take the focus.
    if (chosen == -1)
        return;
    m_inputView->setFocus();
    m_inputView->insertEmotion(chosen);
}

void PublicChatView::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // The offset leads from the mouse to the panel's corner. With the panel at (500, 300) and a
    // press at (520, 310) it is (-20, -10); a move to (620, 360) then puts the panel at (600,
    // 350). A second button pressed during a drag does not measure it anew.
    if (!m_dragOffset && isStandalone() && kDragStrip.contains(event->pos()))
        m_dragOffset = pos() - event->globalPos();
}

void PublicChatView::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    if (m_dragOffset)
        move(event->globalPos() + *m_dragOffset);
}

void PublicChatView::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    m_dragOffset.reset();
}

} // namespace LS
