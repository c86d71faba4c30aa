#pragma once

#include "IRecognizer.h"

#include <memory>

class Recognition;

namespace LS {
namespace Plugin {

// Turns one stroke into a board shape code with its vertices.
class RecognizerEngine : public IRecognizer
{
public:
    RecognizerEngine();
    ~RecognizerEngine() override;

    bool init(const std::string &modelFolder) override;
    void uninit() override;
    bool execute(const RecognizerInput &input, RecognizerOutput &output) override;

private:
    std::unique_ptr<Recognition> m_recognition;
};

} // namespace Plugin
} // namespace LS
