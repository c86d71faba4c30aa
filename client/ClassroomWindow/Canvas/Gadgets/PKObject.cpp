/*
 * Connects the contest's state in PKKVHandler with the panel on the canvas and shows the result at
 * the end. Values from the store go to the handler first; its signals then bring packages and
 * praise to the panel, while the scores are passed on from here. Closing reads the final scores
 * and clears the seats' teams, but leaves the stored keys to clearKV.
 */
#include "PKObject.h"

#include "PKGroupMember.h"
#include "PKKVHandler.h"
#include "PKMainWidget.h"
#include "PKResultWidget.h"

#include "ClassroomWindow/Canvas/CanvasView.h"

#include <QScreen>

namespace LS {
namespace {

constexpr int kPanelTop = 5;
constexpr int kReferenceScreenWidth = 1920;
constexpr int kResultTopAtReference = 172;

} // namespace

PKObject::PKObject(QWidget *canvas)
    : QObject(canvas), m_handler(new PKKVHandler(this)), m_mainWidget(new PKMainWidget(canvas))
{
    connect(m_handler, &PKKVHandler::newPackageAdded, m_mainWidget.data(),
            &PKMainWidget::addUserInfo);
    connect(m_handler, &PKKVHandler::userInfoUpdated, m_mainWidget.data(),
            &PKMainWidget::udpateUserPraise);
}

PKObject::~PKObject()
{
    // The panel is a child of the canvas, which may delete it first; the QPointer is null then.
    if (m_mainWidget)
        m_mainWidget->deleteLater();
}

QWidget *PKObject::canvas() const
{
    return qobject_cast<CanvasView *>(parent());
}

bool PKObject::panelOnCanvas() const
{
    return m_mainWidget && qobject_cast<CanvasView *>(m_mainWidget->parentWidget());
}

void PKObject::startupPK() {}

void PKObject::onUserPraised(uint) {}

void PKObject::onUserInfoPackageUpdated(int number, const QByteArray &bytes)
{
    if (isPKAvailable())
        m_handler->readUserInfo(number, bytes);
}

void PKObject::onMetaUpdated(const PKMetaSyncCmd &cmd)
{
    m_handler->readMetaData(cmd);
    if (!isPKAvailable() || !m_mainWidget)
        return;
    // Takes the handler's meta rather than cmd, because the handler keeps its own when this client
    // has written the state.
    m_mainWidget->updateUI(m_handler->metaCmd());
    showPKProgressWidget();
}

void PKObject::showPKProgressWidget()
{
    if (!panelOnCanvas())
        return;
    movePKWidget();
    m_mainWidget->show();
}

void PKObject::destroyProgressWidget()
{
    if (m_mainWidget)
        m_mainWidget->deleteLater();
    // Deletion happens later, so the pointer is dropped now and the other methods stop using the
    // panel at once.
    m_mainWidget = nullptr;
}

void PKObject::movePKWidget()
{
    if (!m_mainWidget || !m_mainWidget->parentWidget())
        return;
    // Centres the panel: on a canvas 1000 wide, a 596 wide panel gets x = 500 - 298 = 202. A
    // slid-up panel keeps its y, so that a resize does not bring it back into view.
    const int x = m_mainWidget->parentWidget()->width() / 2 - m_mainWidget->width() / 2;
    const int y = m_mainWidget->isToggleInState() ? m_mainWidget->y() : kPanelTop;
    m_mainWidget->move(x, y);
}

void PKObject::onCanvasResize()
{
    if (panelOnCanvas() && m_mainWidget->isVisible())
        movePKWidget();
}

bool PKObject::isPKAvailable() const
{
    return m_handler->isPKAvailable();
}

void PKObject::clearKV()
{
    m_handler->deleateAllKV();
}

void PKObject::closePKFromRoom()
{
    closePK();
}

void PKObject::closePK()
{
    if (QWidget *board = canvas()) {
        const int red = m_handler->getTeamScore(0);
        const int blue = m_handler->getTeamScore(1);
        const PKResultWidget::Result result = red < blue    ? PKResultWidget::BlueTeamWon
                                              : red == blue ? PKResultWidget::Tied
                                                            : PKResultWidget::RedTeamWon;
        auto *widget = new PKResultWidget(result, red, blue, board);
        const QScreen *screen = board->screen();
        const int screenWidth = screen ? screen->geometry().width() : kReferenceScreenWidth;
        // The top grows with the screen's width, not the canvas's: 172 at 1920, 229 at 2560.
        widget->move(board->width() / 2 - widget->width() / 2,
                     screenWidth * kResultTopAtReference / kReferenceScreenWidth);
        widget->show();
    }
    // Runs without a canvas too, so the teams are forgotten even when no result can be shown.
    PKGroupMember::get()->clear();
}

} // namespace LS
