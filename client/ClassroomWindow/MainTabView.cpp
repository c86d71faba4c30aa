/*
 * Builds one tab and keeps its title fitted to the title button. Clicks on the title and on the
 * cross only leave as signals; the tab does not remove itself, and hideAnimationFinished passes on
 * the end of the shrinking so that the holder can. setText() measures against the button's current
 * width, so the constructor has to size the button first, and setClosable() has to fit the title
 * again after narrowing it.
 */
#include "ClassroomWindow/MainTabView.h"

#include "ClassroomWindow/MainTabAnimation.h"
#include "Common/CustomAroundShadowEffect.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace LS {

namespace {

const int kTitlePixelSize = 12;
// Room the button's style leaves around its text.
const int kTitleMargin = 15;

} // namespace

MainTabView::MainTabView(TabViewType type, QWidget *parent) : QFrame(parent), m_type(type)
{
    setObjectName(QStringLiteral("TabView"));
    m_textButton = new QPushButton(this);
    m_textButton->setObjectName(QStringLiteral("TabTabButton"));
    m_textButton->setFlat(true);
    m_textButton->setCursor(Qt::PointingHandCursor);
    m_textButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    resize(tabSize());
    if (m_type == Small) {
        m_layout->addWidget(m_textButton, 0, Qt::AlignHCenter);
    } else {
        m_textButton->resize(120, 26);
        m_layout->addSpacing(13);
        m_layout->addWidget(m_textButton, 0, Qt::AlignVCenter);
        m_layout->addSpacing(10);
    }

    connect(m_textButton, &QPushButton::clicked, this, &MainTabView::clicked);
    setGraphicsEffect(createShadow(this));
    m_animation = new MainTabAnimation(this);
    connect(m_animation, &MainTabAnimation::hideAniFinished, this,
            &MainTabView::hideAnimationFinished);
}

void MainTabView::setText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    QFont font = m_textButton->font();
    font.setPixelSize(kTitlePixelSize);
    const QFontMetrics metrics(font);
    // While the button of a Normal tab has its initial 120 pixels, 105 are left for the text; once
    // the cross has taken its 16, 89 are left.
    const int room = m_textButton->width() - kTitleMargin;
    if (metrics.horizontalAdvance(text) > room)
        m_textButton->setText(metrics.elidedText(text, Qt::ElideMiddle, room));
    else
        m_textButton->setText(text);
}

// Works one way and once: false does not take an existing cross away, and a second true does not
// add another.
void MainTabView::setClosable(bool closable)
{
    if (!closable || m_closeButton)
        return;
    m_closeButton = new QPushButton(this);
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setObjectName(QStringLiteral("TabCloseButton"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Goes before the last layout item, which in a Normal tab is the trailing space, so the cross
    // stands between the title and that space.
    m_layout->insertWidget(m_layout->count() - 1, m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &MainTabView::closed);
    // The cross takes its width from the title, which must not run under it.
    m_textButton->resize(m_textButton->width() - m_closeButton->width(), m_textButton->height());
    setText(m_text);
}

void MainTabView::setOperable(bool operable)
{
    if (m_closeButton)
        m_closeButton->setVisible(operable);
}

void MainTabView::setSelected(bool selected)
{
    // A disabled button sends no clicks, so the tab already selected cannot be chosen again.
    m_textButton->setEnabled(!selected);
}

QSize MainTabView::tabSize() const
{
    return m_type == Small ? QSize(60, 26) : QSize(142, 26);
}

void MainTabView::startShowAnimation()
{
    m_animation->startShowAni();
}

void MainTabView::startCloseAnimation()
{
    m_animation->startHideAni();
}

void MainTabView::stopAnimation()
{
    m_animation->stopAll();
}

QGraphicsEffect *MainTabView::createShadow(QObject *parent)
{
    auto *effect = new CustomAroundShadowEffect(parent);
    effect->setBlurRadius(10);
    effect->setDistance(2);
    effect->setColor(QColor(43, 54, 62, 60));
    return effect;
}

} // namespace LS
