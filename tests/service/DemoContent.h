#pragma once

// The demo content the local service serves below its content prefix: made at build time
// by the program ls_demo_content into "<build>/demo-content", never kept in the sources.
//
// An area adds content with a maker, a function named in its .cmake fragment:
//     ls_add_demo_content(makeMyContent ${CMAKE_CURRENT_LIST_DIR}/MyContent.cpp)
// and written as
//     bool makeMyContent(LS::Test::DemoContentWriter &out) { return out.write(...); }
// Makers run in the order of their fragments, after the common content. A folder whose
// name ends in ".h5" is a slide package: once every maker has run it is also packed as a
// zip beside it, named without ".h5" and with ".zip" (so a maker may add files to the
// demo deck's package "drive/课件/分数练习.pptx.h5/").

#include <QByteArray>
#include <QString>

#include <vector>

class QImage;

namespace LS {
namespace Test {

class DemoContentWriter
{
public:
    explicit DemoContentWriter(const QString &root);

    // The path of a file below the content root (relative paths use "/").
    QString path(const QString &relative) const;
    // Writes a whole file, creating its folders; false (with a message) on failure.
    bool write(const QString &relative, const QByteArray &bytes);
    bool writePng(const QString &relative, const QImage &image);
    // A zip of the files below a folder, with their paths relative to it.
    bool zipFolder(const QString &folder, const QString &zipRelative);

private:
    QString m_root;
};

using DemoContentMaker = bool (*)(DemoContentWriter &);
// Every maker, in the order of the fragments (written by the build).
std::vector<DemoContentMaker> demoContentMakers();

} // namespace Test
} // namespace LS
