#pragma once

#include <QFrame>

class QMovie;

namespace LS {

class MovieLabel;

// The last row of a paged course tree while more pages exist: a spinner that
// turns while the next page is on its way.
class CourseTreeLoadingItemWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CourseTreeLoadingItemWidget(QWidget *parent = nullptr);

    void startMovie();
    QMovie *movie() const { return m_movie; }

private:
    MovieLabel *m_label = nullptr;
    QMovie *m_movie = nullptr;
};

} // namespace LS
