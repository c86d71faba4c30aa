/*
 * Draws the score bar of the contest: two team buttons, two scores and two bars that share a fixed
 * total width in the ratio of the scores. New scores pass through updateUI, which recomputes the
 * split and animates both bars towards it. The buttons open the member lists, which are children
 * of the canvas rather than of this panel, so the panel has to place, hide and delete them itself.
 * Member records are sorted into these lists by their team, 0 for red and 1 for blue.
 */
#include "PKProgressWidget.h"

#include "PKGroupTableView.h"

#include "Base/DebugUtility.h"
#include "Base/LocaleText.h"
#include "Common/Sync/BaseCmd.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace LS {
namespace {

constexpr int kReferenceScreenWidth = 1920;
constexpr int kReferenceWidth = 596;
constexpr int kHeight = 34;
const QSize kTeamButtonSize(90, 26);
constexpr int kTeamButtonMaxWidth = 59;
constexpr int kIconSize = 20;
constexpr int kScoreMinWidth = 26;
constexpr int kBarHeight = 12;
constexpr int kBarSpacing = 4;
// What the buttons, icons, numbers and spacings take of the panel's width.
constexpr int kBarAreaMargin = 298;
// The gap between the bars is taken off as well: a panel of 596 leaves 596 - 302 = 294 for both
// bars together.
constexpr int kBarTotalMargin = kBarAreaMargin + kBarSpacing;
constexpr int kAnimationMs = 300;
const QSize kArrowSize(12, 7);
constexpr int kTableGap = 10;

// Needed after an object name changes, since style sheet rules that select by name are matched
// when a widget is polished.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QFrame *makeBar(const char *objectName, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QLatin1String(objectName));
    bar->setFixedHeight(kBarHeight);
    // With a fixed policy the layout gives the bar its minimum width, which is the property the
    // animation drives.
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return bar;
}

QPropertyAnimation *makeBarAnimation(QFrame *bar)
{
    auto *animation = new QPropertyAnimation(bar, "minimumWidth", bar);
    animation->setDuration(kAnimationMs);
    return animation;
}

void animateTo(QPropertyAnimation *animation, QFrame *bar, int width)
{
    // A running animation is stopped first and the new one begins at the width reached so far, so
    // a score that changes midway causes no jump.
    animation->stop();
    animation->setStartValue(bar->width());
    animation->setEndValue(width);
    animation->start();
}

} // namespace

PKProgressWidget::PKProgressWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PKProgressWidget"));
    setMaximumWidth(scaledWidth(this));
    setFixedHeight(kHeight);

    m_redButton = makeTeamButton("PKRedTeamButton", "IDS_RED_TEAM_MEMBER");
    m_blueButton = makeTeamButton("PKBlueTeamButton", "IDS_BLUE_TEAM_MEMBER");
    QLabel *redIcon = makeLabel("PKRedTeamIcon");
    QLabel *blueIcon = makeLabel("PKBlueTeamIcon");
    redIcon->setFixedSize(kIconSize, kIconSize);
    blueIcon->setFixedSize(kIconSize, kIconSize);
    m_redScoreLabel = makeLabel("PKRedScore");
    m_blueScoreLabel = makeLabel("PKBlueScore");
    for (QLabel *score : {m_redScoreLabel, m_blueScoreLabel}) {
        score->setMinimumWidth(kScoreMinWidth);
        score->setText(QStringLiteral("0"));
    }
    m_blueScoreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *barArea = new QWidget(this);
    barArea->setMinimumWidth(scaledWidth(this) - kBarAreaMargin);
    auto *barLayout = new QHBoxLayout(barArea);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(kBarSpacing);
    m_redBar = makeBar("PKRedTeamProgress", barArea);
    m_blueBar = makeBar("PKBlueTeamProgress", barArea);
    barLayout->addWidget(m_redBar, 0, Qt::AlignVCenter);
    barLayout->addWidget(m_blueBar, 0, Qt::AlignVCenter);
    m_redAnimation = makeBarAnimation(m_redBar);
    m_blueAnimation = makeBarAnimation(m_blueBar);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(2);
    layout->addWidget(m_redButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(redIcon, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_redScoreLabel);
    layout->addWidget(barArea);
    layout->addWidget(m_blueScoreLabel);
    layout->addSpacing(5);
    layout->addWidget(blueIcon, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_blueButton, 0, Qt::AlignVCenter);
    layout->addSpacing(2);

    // Over the team buttons, so made after them.
    m_redArrow = makeLabel("PKProgressWidgetListDropDown");
    m_blueArrow = makeLabel("PKProgressWidgetListDropDown");
    m_redArrow->setFixedSize(kArrowSize);
    m_blueArrow->setFixedSize(kArrowSize);
    // The arrows lie over the buttons, so they let clicks through to them.
    m_redArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_blueArrow->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The lists hang below the panel on the canvas that holds it.
    QWidget *canvas = parent && parent->parentWidget() ? parent->parentWidget() : parent;
    m_redTable = makeTable(canvas);
    m_blueTable = makeTable(canvas);

    connect(m_redButton, &QPushButton::clicked, this, [this] { onUserTableButtonClicked(0); });
    connect(m_blueButton, &QPushButton::clicked, this, [this] { onUserTableButtonClicked(1); });
    resizeProgress();
}

PKProgressWidget::~PKProgressWidget()
{
    // The lists belong to the canvas, so Qt would not delete them along with this panel.
    delete m_redTable;
    delete m_blueTable;
}

PKGroupTableView *PKProgressWidget::redTable() const
{
    return m_redTable;
}

PKGroupTableView *PKProgressWidget::blueTable() const
{
    return m_blueTable;
}

QPushButton *PKProgressWidget::makeTeamButton(const char *objectName, const char *textId)
{
    auto *button = new QPushButton(text(textId), this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kTeamButtonSize);
    button->setMaximumWidth(kTeamButtonMaxWidth);
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // A button consumes its mouse press, so the panel's mousePressEvent would not see it; the
    // filter lets the panel report that press too.
    button->installEventFilter(this);
    return button;
}

QLabel *PKProgressWidget::makeLabel(const char *objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

PKGroupTableView *PKProgressWidget::makeTable(QWidget *canvas)
{
    auto *table = new PKGroupTableView(canvas);
    table->hide();
    return table;
}

int PKProgressWidget::scaledWidthForScreen(int screenWidth)
{
    // Wider screens scale the panel up, narrower ones never shrink it: 2560 gives 794, 1920 gives
    // 596, and 1280 would give 397 but stays at 596.
    return std::max(kReferenceWidth, screenWidth * kReferenceWidth / kReferenceScreenWidth);
}

int PKProgressWidget::scaledWidth(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->window()->screen() : nullptr;
    return scaledWidthForScreen(screen ? screen->geometry().width() : kReferenceScreenWidth);
}

// The red bar's part of total; the caller gives the rest to blue. With a total of 294, scores of 3
// and 1 give 220, and equal scores give 147.
int PKProgressWidget::redBarWidth(int total, int red, int blue)
{
    if (red == blue)
        return total / 2;
    // Scores come from the room's store; a negative one counts as none.
    red = std::max(red, 0);
    blue = std::max(blue, 0);
    // Unequal scores can still both end up as 0, such as -2 and 0; this keeps the division below
    // from dividing by zero.
    if (red + blue == 0)
        return total / 2;
    // Keeps a team without praise visible. With a total of 294 the least width is 8: scores of 0
    // and 5 give red 8, while 5 and 0 give a full 294, which is cut to 286.
    const int least = int(total * 0.03);
    const int share = std::max(least, int(float(total) * float(red) / float(red + blue)));
    return share < total ? share : total - least;
}

void PKProgressWidget::resizeProgress()
{
    const int total = scaledWidth(this) - kBarTotalMargin;
    const int red = redBarWidth(total, m_redScore, m_blueScore);
    animateTo(m_redAnimation, m_redBar, red);
    // Blue gets the remainder instead of its own rounded share, so both end widths add up to the
    // total exactly.
    animateTo(m_blueAnimation, m_blueBar, total - red);
}

void PKProgressWidget::setRedTeamScore(int score)
{
    m_redScore = score;
    resizeProgress();
}

void PKProgressWidget::setBlueTeamScore(int score)
{
    m_blueScore = score;
    resizeProgress();
}

void PKProgressWidget::updateUI(const PKMetaSyncCmd &meta)
{
    if (meta.groups.size() < 2)
        return;
    // Each setter starts the bars anew. The first aims at a split with the old blue score, and the
    // second at once replaces it with the split of both new scores.
    setRedTeamScore(meta.groups.at(0).praise_count);
    setBlueTeamScore(meta.groups.at(1).praise_count);
    m_redScoreLabel->setText(QString::number(m_redScore));
    m_blueScoreLabel->setText(QString::number(m_blueScore));
}

void PKProgressWidget::updateTeamMessage(int team)
{
    // A user without a team keeps the button texts as they are, since neither side is theirs.
    if (team < 0)
        return;
    if (team >= 2) {
        qLogAssert(false, QStringLiteral("PKProgressWidget::updateTeamMessage wrong group count"));
        return;
    }
    const QString ours = text("IDS_OUR_SIDE");
    const QString theirs = text("IDS_OTHER_SIDE");
    m_redButton->setText((team == 0 ? ours : theirs) + text("IDS_RED_TEAM"));
    m_blueButton->setText((team == 1 ? ours : theirs) + text("IDS_BLUE_TEAM"));
}

void PKProgressWidget::addUserInfo(const PKKVPackage &package)
{
    QVector<PKUserInfo> red;
    QVector<PKUserInfo> blue;
    for (const PKUserInfo &info : package.userInfoMap()) {
        // Records with a team other than 0 or 1 appear in neither list.
        if (info.team == 0)
            red.append(info);
        else if (info.team == 1)
            blue.append(info);
    }
    if (!red.isEmpty() && m_redTable)
        m_redTable->appendRows(red);
    if (!blue.isEmpty() && m_blueTable)
        m_blueTable->appendRows(blue);
}

void PKProgressWidget::udpateUserPraise(const PKUserInfo &info)
{
    if (info.team == 0 && m_redTable)
        m_redTable->updateRow(info);
    else if (info.team == 1 && m_blueTable)
        m_blueTable->updateRow(info);
}

void PKProgressWidget::onUserTableButtonClicked(int group)
{
    const bool blue = group != 0;
    PKGroupTableView *table = blue ? m_blueTable : m_redTable;
    QPushButton *button = blue ? m_blueButton : m_redButton;
    QLabel *arrow = blue ? m_blueArrow : m_redArrow;
    if (!table)
        return;
    if (table->isVisible()) {
        table->hide();
        arrow->setObjectName(QStringLiteral("PKProgressWidgetListDropDown"));
    } else {
        QWidget *canvas = table->parentWidget();
        // Button and list have different parents, so the position goes through global coordinates
        // into the canvas's own.
        const QPoint p = canvas ? canvas->mapFromGlobal(button->mapToGlobal(QPoint(0, 0)))
                                : button->mapToGlobal(QPoint(0, 0));
        // Centres the list under the button: a button 60 wide at x = 100 and a list 130 wide give
        // 100 + 30 - 65 = 65.
        table->move(p.x() + button->width() / 2 - table->width() / 2,
                    p.y() + button->height() + kTableGap);
        table->show();
        // The list shares its parent with other widgets, so it is raised to lie above them.
        table->raise();
        arrow->setObjectName(QStringLiteral("PKProgressWidgetListDropUp"));
    }
    repolish(arrow);
}

void PKProgressWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The arrows are in no layout and are placed by hand once the buttons have their positions.
    // With a height of 34 and an arrow of 7, y is 17 - 3 = 14. The blue arrow, 12 wide, ends 4
    // short of its button's right edge.
    const int y = height() / 2 - kArrowSize.height() / 2;
    m_redArrow->move(m_redButton->x() + 3, y);
    m_blueArrow->move(m_blueButton->x() + m_blueButton->width() - 16, y);
}

void PKProgressWidget::hideEvent(QHideEvent *event)
{
    // Hiding the panel does not hide the lists, as they are not its children; they would stay open
    // on the canvas.
    if (m_redTable)
        m_redTable->hide();
    if (m_blueTable)
        m_blueTable->hide();
    QFrame::hideEvent(event);
}

void PKProgressWidget::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QFrame::mousePressEvent(event);
}

bool PKProgressWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_redButton || watched == m_blueButton))
        emit clicked();
    // The press is only observed, not consumed, so the button still gets it and opens or closes
    // its list.
    return QFrame::eventFilter(watched, event);
}

} // namespace LS
