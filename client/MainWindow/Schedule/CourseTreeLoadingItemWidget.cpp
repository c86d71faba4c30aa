/*
 * Centres a GIF that rests on its first frame until startMovie sets it going.
 */
#include "CourseTreeLoadingItemWidget.h"

#include "Common/MovieLabel.h"

#include <QBoxLayout>
#include <QMovie>

namespace LS {

CourseTreeLoadingItemWidget::CourseTreeLoadingItemWidget(QWidget *parent)
    : QFrame(parent)
    , m_label(new MovieLabel(this))
    , m_movie(
          new QMovie(QStringLiteral(":/Image/Content/schedule/loading.gif"), QByteArray(), this))
{
    setObjectName(QStringLiteral("CourseTreeLoadingItemWidget"));
    setFixedHeight(60);
    m_label->setAutoStartDisabled();
    m_label->setMovie(m_movie);
    // frameRect is empty until a frame has been read, so the first frame is loaded before the
    // label takes its size from it.
    m_movie->jumpToFrame(0);
    m_label->setFixedSize(m_movie->frameRect().size());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label, 0, Qt::AlignHCenter);
}

void CourseTreeLoadingItemWidget::startMovie()
{
    m_label->startMovie();
}

} // namespace LS
