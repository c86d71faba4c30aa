#pragma once

#include <QWidget>

class QLabel;

namespace LS {

// A small mark on a seat. The style sheet draws its picture by the inner label's
// object name, so changing the name changes the picture.
class PeerIconView : public QWidget
{
    Q_OBJECT

public:
    explicit PeerIconView(const QSize &size, QWidget *parent = nullptr);

    void setName(const QString &name);
    // Also re-applies the style, for a mark that is already shown.
    void updateName(const QString &name);
    QString name() const;

private:
    QLabel *m_label;
};

} // namespace LS
