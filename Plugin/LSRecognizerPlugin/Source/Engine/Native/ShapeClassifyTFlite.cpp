/*
 * Loads a TensorFlow Lite model into an Arm NN network and uses it to classify a stroke picture.
 * LoadModel parses the file, optimises the network for the CpuRef backend, loads it into a runtime
 * shared by the process and sizes a buffer for each bound tensor. Detect scales the picture to the
 * model's input, copies it into the input buffer, runs the network and maps the first score over
 * the threshold to a stroke class. Until a LoadModel has succeeded, Detect answers NONE, which is
 * also its answer when a step fails.
 */
#include "ShapeClassifyTFlite.h"

#include <armnn/ArmNN.hpp>
#include <armnnTfLiteParser/ITfLiteParser.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace {

const char kModelFile[] = "shape.tflite";
// The comparison in Detect is strict, so a score of exactly 0.5 does not count.
const double kScoreThreshold = 0.5;

// Model output index -> stroke class.
const CShape::DTYPE kClassTable[] = {
    CShape::TRIANGLE,      CShape::RECTANGLE,      CShape::ROTATED_RECTANGLE, CShape::CIRCLE,
    CShape::MODEL_CLASS_9, CShape::MODEL_CLASS_10, CShape::MODEL_CLASS_11};

void report(const std::string &message)
{
    std::cout << message << std::endl;
}

// One runtime for the whole process: the CpuRef backend registers itself with the runtime that
// loads it and leaves with it, so runtimes that come and go independently would strand others.
std::shared_ptr<armnn::IRuntime> sharedRuntime()
{
    // The lock covers both the lookup and the creation, so two threads arriving together cannot
    // each create a runtime.
    static std::mutex mutex;
    // A weak pointer lets the runtime end with its last user; a shared one here would keep it
    // alive until the process exits.
    static std::weak_ptr<armnn::IRuntime> shared;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<armnn::IRuntime> runtime = shared.lock();
    if (!runtime) {
        // CreateRaw hands over a bare pointer, so Destroy goes along as the deleter.
        runtime.reset(armnn::IRuntime::CreateRaw(armnn::IRuntime::CreationOptions()),
                      &armnn::IRuntime::Destroy);
        shared = runtime;
    }
    return runtime;
}

// Keeps a tensor's binding id and description next to the memory the network reads or writes.
// Detect wraps bytes without copying, so the buffer has to outlive the run.
struct TensorBuffer
{
    armnn::LayerBindingId id = 0;
    armnn::TensorInfo info;
    std::vector<unsigned char> bytes;

    void bind(const armnn::BindingPointInfo &binding)
    {
        id = binding.first;
        info = binding.second;
        // The size is in bytes, not elements: a Float32 tensor of shape 1 x 7 gets 28.
        bytes.assign(info.GetNumBytes(), 0);
    }
};

// Only declared here, so TensorData for a type without a specialisation below does not build.
template<typename T> constexpr armnn::DataType dataTypeOf();
template<> constexpr armnn::DataType dataTypeOf<float>()
{
    return armnn::DataType::Float32;
}
template<> constexpr armnn::DataType dataTypeOf<uint8_t>()
{
    return armnn::DataType::QAsymmU8;
}

} // namespace

class ShapeClassifyTFlite::Impl
{
public:
    ~Impl() { release(); }

    bool LoadModel(const std::string &folder);
    CShape::DTYPE Detect(const cv::Mat &picture, double threshold);

private:
    template<typename T> T *TensorData(TensorBuffer &tensor, int index);
    bool FeedInMat(const cv::Mat &picture, int index);
    bool bindTensors(const armnnTfLiteParser::ITfLiteParser &parser);
    void release();

    // The loaded network stands for the model and the interpreter.
    std::shared_ptr<armnn::IRuntime> m_runtime;
    armnn::NetworkId m_network = 0;
    // Tells release whether there is a network to unload; m_network cannot, because it starts as 0
    // without one.
    bool m_networkLoaded = false;
    TensorBuffer m_input;
    std::vector<TensorBuffer> m_outputs;
    bool m_initialized = false;
    // No model ships: without its file the recogniser works by geometry alone, as expected,
    // and the client says so once in its log. Only a model that is there and fails is reported.
    bool m_modelMissing = false;
};

// Returns the object to its unloaded state and can be called repeatedly. The network is unloaded
// while m_runtime still holds the runtime, and the runtime reference goes last.
void ShapeClassifyTFlite::Impl::release()
{
    m_initialized = false;
    if (m_networkLoaded)
        m_runtime->UnloadNetwork(m_network);
    m_networkLoaded = false;
    m_outputs.clear();
    m_input = {};
    m_runtime.reset();
}

// Gives the start of one entry along the first dimension, or null when T is not the tensor's
// element type or the index is out of range. FeedInMat relies on the null to find out which type
// the input has.
template<typename T> T *ShapeClassifyTFlite::Impl::TensorData(TensorBuffer &tensor, int index)
{
    const armnn::TensorShape &shape = tensor.info.GetShape();
    if (tensor.info.GetDataType() != dataTypeOf<T>() || shape.GetNumDimensions() == 0)
        return nullptr;
    if (index < 0 || unsigned(index) >= shape[0])
        return nullptr;
    // Elements per entry: an input of shape 1 x 32 x 32 x 3 has 3072, so index 1 would start there
    // if the first dimension allowed it.
    const size_t entry = tensor.info.GetNumElements() / shape[0];
    return reinterpret_cast<T *>(tensor.bytes.data()) + size_t(index) * entry;
}

// Allocates the buffers and checks the shapes that FeedInMat and Detect later index without
// checking. The input must be one image as 1 x height x width x 3, and the first output one row of
// float scores.
bool ShapeClassifyTFlite::Impl::bindTensors(const armnnTfLiteParser::ITfLiteParser &parser)
{
    const std::vector<std::string> inputs = parser.GetSubgraphInputTensorNames(0);
    m_input.bind(parser.GetNetworkInputBindingInfo(0, inputs.front()));
    // Every output must be given a buffer to run the network; only the first is read.
    for (const std::string &name : parser.GetSubgraphOutputTensorNames(0)) {
        m_outputs.emplace_back();
        m_outputs.back().bind(parser.GetNetworkOutputBindingInfo(0, name));
    }

    const armnn::TensorInfo &input = m_input.info;
    const armnn::DataType inputType = input.GetDataType();
    if (inputType != armnn::DataType::Float32 && inputType != armnn::DataType::QAsymmU8) {
        report("Should not reach here!");
        return false;
    }
    const armnn::TensorShape &in = input.GetShape();
    const bool inputUsable =
        in.GetNumDimensions() == 4 && in[0] == 1 && in[1] > 0 && in[2] > 0 && in[3] == 3;
    const bool outputUsable =
        !m_outputs.empty() && m_outputs.front().info.GetDataType() == armnn::DataType::Float32 &&
        m_outputs.front().info.GetNumDimensions() == 2 &&
        m_outputs.front().info.GetShape()[0] == 1 && m_outputs.front().info.GetShape()[1] > 0;
    if (!inputUsable || !outputUsable) {
        report("Failed to allocate tensors!");
        return false;
    }
    return true;
}

// Replaces whatever was loaded before. The old network is released first, so after a failed load
// no earlier model keeps answering.
bool ShapeClassifyTFlite::Impl::LoadModel(const std::string &folder)
{
    // The folder may come with its trailing separator or without.
    const bool separated = !folder.empty() && folder.back() == '/';
    // Both "models" and "models/" give "models/shape.tflite".
    const std::string path = folder + (separated ? "" : "/") + kModelFile;
    release();
    struct stat file = {};
    // Only ENOENT counts as missing. Any other stat error goes on to the parser, whose failure is
    // reported.
    m_modelMissing = ::stat(path.c_str(), &file) != 0 && errno == ENOENT;
    if (m_modelMissing)
        return false;

    try {
        armnnTfLiteParser::ITfLiteParserPtr parser = armnnTfLiteParser::ITfLiteParser::Create();
        armnn::INetworkPtr network(nullptr, nullptr);
        // An exception here leaves network null, so a throwing parser and a null result share the
        // check below.
        try {
            network = parser->CreateNetworkFromBinaryFile(path.c_str());
        } catch (const armnn::Exception &) {
        }
        if (!network || parser->GetSubgraphCount() == 0) {
            report("Failed to load model: " + path);
            return false;
        }
        if (parser->GetSubgraphInputTensorNames(0).size() != 1) {
            report("Graph needs to have 1 and only 1 input!");
            return false;
        }

        // Needed before Optimize, which asks this runtime for its device description.
        m_runtime = sharedRuntime();
        armnn::IOptimizedNetworkPtr optimized(nullptr, nullptr);
        try {
            optimized =
                armnn::Optimize(*network, {armnn::Compute::CpuRef}, m_runtime->GetDeviceSpec());
        } catch (const armnn::Exception &) {
        }
        if (!optimized) {
            report("Failed to create interpreter!");
            release();
            return false;
        }

        std::string error;
        if (m_runtime->LoadNetwork(m_network, std::move(optimized), error, {}) !=
            armnn::Status::Success) {
            report("Failed to allocate tensors!");
            release();
            return false;
        }
        // Set before the tensors are bound, so that release unloads the network if binding fails.
        m_networkLoaded = true;
        // The reference backend runs on the caller's thread with full float precision: there
        // is no accelerator, half-precision or thread-count setting to make.

        if (!bindTensors(*parser)) {
            release();
            return false;
        }
    } catch (const std::exception &) {
        report("Failed to load model: " + path);
        release();
        return false;
    }

    // Set last: Detect may use the network and buffers only once each step above has succeeded.
    m_initialized = true;
    return true;
}

// Copies an RGB picture into the input buffer, as bytes or widened to float according to the
// tensor's type. The picture must already have the model's size.
bool ShapeClassifyTFlite::Impl::FeedInMat(const cv::Mat &picture, int index)
{
    const armnn::TensorShape &shape = m_input.info.GetShape();
    const int height = int(shape[1]);
    const int width = int(shape[2]);
    if (picture.type() != CV_8UC3 || picture.rows != height || picture.cols != width)
        return false;
    const size_t rowBytes = size_t(width) * 3;

    if (uint8_t *data = TensorData<uint8_t>(m_input, index)) {
        // Copied row by row because a cv::Mat may have padding between its rows, while the tensor
        // is contiguous.
        for (int row = 0; row < height; ++row)
            std::memcpy(data + size_t(row) * rowBytes, picture.ptr<uint8_t>(row), rowBytes);
        return true;
    }
    if (float *data = TensorData<float>(m_input, index)) {
        for (int row = 0; row < height; ++row) {
            const uint8_t *source = picture.ptr<uint8_t>(row);
            for (size_t i = 0; i < rowBytes; ++i)
                data[size_t(row) * rowBytes + i] = float(source[i]);
        }
        return true;
    }
    report("Should not reach here!");
    return false;
}

// Runs the whole classification. OpenCV and Arm NN exceptions are caught and become NONE, so the
// caller can fall back on geometry.
CShape::DTYPE ShapeClassifyTFlite::Impl::Detect(const cv::Mat &picture, double threshold)
{
    if (!m_initialized) {
        if (!m_modelMissing)
            report("retinaface detector model uninitialized.");
        return CShape::NONE;
    }
    if (picture.empty() || picture.total() == 0) {
        report("input empty.");
        return CShape::NONE;
    }

    try {
        const armnn::TensorShape &shape = m_input.info.GetShape();
        cv::Mat image;
        // The shape is batch, height, width, channels, while cv::Size takes the width first; hence
        // index 2 before index 1.
        cv::resize(picture, image, cv::Size(int(shape[2]), int(shape[1])), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(image, image, cv::COLOR_BGR2RGB);
        // 8-bit division rounds: 127 becomes 0 and 128 becomes 1.
        image = image / 255;
        if (!FeedInMat(image, 0))
            return CShape::NONE;
    } catch (const cv::Exception &) {
        return CShape::NONE;
    }

    try {
        const armnn::InputTensors inputs{
            {m_input.id, armnn::ConstTensor(m_input.info, m_input.bytes.data())}};
        armnn::OutputTensors outputs;
        // The tensors point into m_outputs, so the vector must not grow or shrink until the run is
        // over.
        for (TensorBuffer &output : m_outputs)
            outputs.push_back({output.id, armnn::Tensor(output.info, output.bytes.data())});
        if (m_runtime->EnqueueWorkload(m_network, inputs, outputs) != armnn::Status::Success) {
            report("invoke error!");
            return CShape::NONE;
        }
    } catch (const armnn::Exception &) {
        report("invoke error!");
        return CShape::NONE;
    }

    TensorBuffer &output = m_outputs.front();
    const float *scores = TensorData<float>(output, 0);
    const unsigned count = output.info.GetShape()[1];
    // The first score over the threshold wins, not the highest: 0.1, 0.6, 0.9 gives index 1,
    // RECTANGLE. An index beyond the seven table entries gives NONE.
    for (unsigned i = 0; i < count; ++i) {
        if (scores[i] > threshold)
            return i < std::size(kClassTable) ? kClassTable[i] : CShape::NONE;
    }
    return CShape::NONE;
}

ShapeClassifyTFlite::ShapeClassifyTFlite() : m_impl(std::make_unique<Impl>()) {}

ShapeClassifyTFlite::~ShapeClassifyTFlite() = default;

bool ShapeClassifyTFlite::LoadModel(const std::string &folder)
{
    return m_impl->LoadModel(folder);
}

CShape::DTYPE ShapeClassifyTFlite::Detect(const cv::Mat &picture)
{
    return m_impl->Detect(picture, kScoreThreshold);
}
