#pragma once

#include <string>
#include <vector>

namespace LS {
namespace Plugin {

struct RecognizerPoint
{
    double x = 0.0;
    double y = 0.0;
};

// One stroke, relative to the top-left corner of its bounding box.
struct RecognizerInput
{
    double width = 0.0;
    double height = 0.0;
    std::vector<RecognizerPoint> points;
};

// The caller passes type -1 and no vertices; the recogniser sets the type and appends.
struct RecognizerOutput
{
    int type = -1;
    std::vector<RecognizerPoint> vertices;
};

class IRecognizer
{
public:
    virtual bool init(const std::string &modelFolder) = 0;
    virtual void uninit() = 0;
    virtual bool execute(const RecognizerInput &input, RecognizerOutput &output) = 0;
    virtual ~IRecognizer() = default;
};

} // namespace Plugin
} // namespace LS

// Entry points resolved by name when the library is loaded at run time.
extern "C" {
using CreateRecognizerFunction = LS::Plugin::IRecognizer *(*)();
using DestroyRecognizerFunction = void (*)(LS::Plugin::IRecognizer *);

__attribute__((visibility("default"))) LS::Plugin::IRecognizer *createRecognizer();
__attribute__((visibility("default"))) void destroyRecognizer(LS::Plugin::IRecognizer *recognizer);
}
