#pragma once

// Checks that text from others is shown as it is: labels, tooltips and scene text items
// that take it for markup would draw pictures (and load them) instead of its characters.

#include <QApplication>
#include <QLabel>
#include <QQuickItem>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace LS {
namespace Test {

// A picture that markup in a name may ask for: a pipe that notices being opened. Text shown as
// it is never opens it; text taken for markup opens it as soon as it is laid out (a label does
// so when it is given the text), as it would read "/dev/zero" for a name naming that.
class PictureProbe
{
public:
    PictureProbe()
    {
        m_dir.reset(new QTemporaryDir);
        m_path = m_dir->filePath(QStringLiteral("picture")).toLocal8Bit();
        if (::mkfifo(m_path.constData(), 0600) != 0)
            return;
        // Opening a pipe for writing waits for a reader: each reader gets a writer that
        // closes at once, so that its read ends instead of waiting.
        m_writer = std::thread([this] {
            for (;;) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
                if (m_ending.load()) {
                    if (fd >= 0)
                        ::close(fd);
                    return;
                }
                if (fd >= 0) {
                    m_opened.store(true);
                    ::close(fd);
                }
            }
        });
    }
    ~PictureProbe()
    {
        if (!m_writer.joinable())
            return;
        m_ending.store(true);
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    PictureProbe(const PictureProbe &) = delete;
    PictureProbe &operator=(const PictureProbe &) = delete;

    bool isValid() const { return m_writer.joinable(); }
    // An image tag naming the pipe, its slashes escaped as a name from others may hold it.
    QString markup() const
    {
        QString path = QString::fromLocal8Bit(m_path);
        path.replace(QLatin1Char('/'), QLatin1String("%2F"));
        return QStringLiteral("<img src=\"file:%1\">").arg(path);
    }
    bool opened() const { return m_opened.load(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    std::thread m_writer;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_opened{false};
};

// Why the label does not show `expected` as it is, without a line break (where it elides,
// the text's start and an ellipsis); empty when it does.
inline QString literalProblem(const QLabel *label, const QString &expected)
{
    if (!label)
        return QStringLiteral("no label");
    const QString shown = label->text();
    if (label->textFormat() != Qt::PlainText &&
        (label->textFormat() != Qt::AutoText || Qt::mightBeRichText(shown)))
        return label->objectName() + QStringLiteral(" takes its text for markup: ") + shown;
    const QChar ellipsis(0x2026);
    const bool elided = shown.endsWith(ellipsis) && expected.startsWith(shown.chopped(1));
    if (!shown.contains(expected) && !elided)
        return label->objectName() + QStringLiteral(" shows ") + shown;
    if (shown.contains(QLatin1Char('\n')))
        return label->objectName() + QStringLiteral(" breaks it into lines");
    return QString();
}

// Fails the test where the label does not show the text as it is.
#define VERIFY_LITERAL(label, expected)                                                            \
    do {                                                                                           \
        const QString problem = LS::Test::literalProblem(label, expected);                         \
        QVERIFY2(problem.isEmpty(), qPrintable(problem));                                          \
    } while (false)

// The label a tooltip is shown in, while one is shown.
inline QLabel *shownToolTip()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<QLabel *>(window);
    }
    return nullptr;
}

// The text a tooltip with `toolTip` shows, read back from the label it is shown in: whether
// that label takes it for markup depends on the application.
inline QString toolTipShown(const QString &toolTip)
{
    QToolTip::showText(QPoint(0, 0), toolTip);
    const QLabel *label = shownToolTip();
    QString shown;
    if (label && (label->textFormat() == Qt::RichText ||
                  (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))) {
        QTextDocument document;
        document.setHtml(label->text());
        shown = document.toPlainText();
    } else if (label) {
        shown = label->text();
    }
    QToolTip::hideText();
    return shown;
}

// Why the scene's text items holding `expected` do not show it as it is on one line, or
// why there is none; empty when they do.
inline QString quickTextProblem(QQuickItem *root, const QString &expected)
{
    QList<QQuickItem *> items{root};
    int found = 0;
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        if (!item)
            continue;
        items << item->childItems();
        if (!item->inherits("QQuickText") || item->property("text").toString() != expected)
            continue;
        ++found;
        if (item->property("textFormat").toInt() != Qt::PlainText)
            return item->objectName() + QStringLiteral(" takes its text for markup");
        if (item->property("lineCount").toInt() != 1)
            return item->objectName() + QStringLiteral(" takes more than a line");
    }
    return found ? QString() : QStringLiteral("no text item shows it");
}

} // namespace Test
} // namespace LS
