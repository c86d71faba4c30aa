/*
 * Builds a 45-pixel strip with a localized label and an arrow, and acts on no press itself, so the
 * owner must watch its events.
 */
#include "CourseDesktopWidgetBtm.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QLabel>

namespace LS {

CourseDesktopWidgetBtm::CourseDesktopWidgetBtm(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseDesktopWidgetBtm"));
    setFixedHeight(45);
    setCursor(Qt::PointingHandCursor);

    m_text =
        new QLabel(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_ENTER_CLASS")), this);
    m_text->setObjectName(QStringLiteral("CourseDesktopWidgetBtm_txt"));
    auto *arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("CourseDesktopWidgetBtm_img"));
    arrow->setFixedSize(39, 14);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The fixed lead and the stretch at the end hold the text 80 pixels from the left edge,
    // whatever its translated length.
    layout->addSpacing(80);
    layout->addWidget(m_text);
    layout->addSpacing(10);
    layout->addWidget(arrow);
    layout->addStretch();
}

} // namespace LS
