# Every third-party dependency, found once for the whole tree.
find_package(Qt5 5.15 REQUIRED COMPONENTS
    Core Gui Widgets Network Sql Xml Svg Qml Quick QuickWidgets
    WebEngine WebEngineWidgets WebChannel Multimedia MultimediaWidgets Charts
    PrintSupport OpenGL Positioning Concurrent Test X11Extras)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(RLOTTIE REQUIRED IMPORTED_TARGET rlottie)
pkg_check_modules(POPPLER_QT5 REQUIRED IMPORTED_TARGET poppler-qt5)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)
find_package(ZLIB REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_package(FlatBuffers REQUIRED)
find_package(Qt5Keychain QUIET)
find_package(benchmark QUIET)

# Debian's RapidJSON package file defines no target: wrap the header folder in one.
add_library(ls::rapidjson INTERFACE IMPORTED)
set_target_properties(ls::rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIR}")

# libyuv ships neither CMake nor pkg-config files.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(ls::yuv UNKNOWN IMPORTED)
set_target_properties(ls::yuv PROPERTIES
    IMPORTED_LOCATION "${LIBYUV_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${LIBYUV_INCLUDE_DIR}")

# Arm NN and its TfLite parser: same story.
find_path(ARMNN_INCLUDE_DIR armnn/ArmNN.hpp REQUIRED)
find_path(ARMNN_TFLITE_INCLUDE_DIR armnnTfLiteParser/ITfLiteParser.hpp REQUIRED)
find_library(ARMNN_LIBRARY armnn REQUIRED)
find_library(ARMNN_TFLITE_LIBRARY armnnTfLiteParser REQUIRED)
add_library(ls::armnn UNKNOWN IMPORTED)
set_target_properties(ls::armnn PROPERTIES
    IMPORTED_LOCATION "${ARMNN_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARMNN_INCLUDE_DIR}")
add_library(ls::armnnTfLiteParser UNKNOWN IMPORTED)
set_target_properties(ls::armnnTfLiteParser PROPERTIES
    IMPORTED_LOCATION "${ARMNN_TFLITE_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARMNN_TFLITE_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES ls::armnn)
