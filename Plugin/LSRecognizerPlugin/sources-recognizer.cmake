# The shape recogniser: an object library shared by the plug-in, its tests and its benchmark,
# and the plug-in itself, loaded by the client at run time.
set(LS_RECOGNIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/Source/Engine/Native)

set(LS_RECOGNIZER_SOURCES
    ${LS_RECOGNIZER_DIR}/Classify.cpp
    ${LS_RECOGNIZER_DIR}/Recognition.cpp
    ${LS_RECOGNIZER_DIR}/RecognizerEngine.cpp
    ${LS_RECOGNIZER_DIR}/Shape.cpp
    ${LS_RECOGNIZER_DIR}/ShapeClassifyTFlite.cpp)
# The benchmark compiles them itself, optimised whatever the build type.
set_property(GLOBAL PROPERTY LS_RECOGNIZER_SOURCES ${LS_RECOGNIZER_SOURCES})
set_property(GLOBAL PROPERTY LS_RECOGNIZER_INCLUDE_DIR ${LS_RECOGNIZER_DIR})

add_library(ls_recognizer_engine OBJECT ${LS_RECOGNIZER_SOURCES})
ls_apply_common(ls_recognizer_engine)
set_target_properties(ls_recognizer_engine PROPERTIES
    AUTOMOC OFF CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(ls_recognizer_engine PUBLIC ${LS_RECOGNIZER_DIR})
target_link_libraries(ls_recognizer_engine PUBLIC ${OpenCV_LIBS} ls::armnnTfLiteParser ls::armnn)

add_ls_plugin(LSRecognizerPlugin SOURCES $<TARGET_OBJECTS:ls_recognizer_engine>
    LIBS ${OpenCV_LIBS} ls::armnnTfLiteParser ls::armnn)
set_target_properties(LSRecognizerPlugin PROPERTIES AUTOMOC OFF VISIBILITY_INLINES_HIDDEN ON)

# The interface the client compiles against: `#include "IRecognizer.h"`.
add_library(ls_recognizer_interface INTERFACE)
target_include_directories(ls_recognizer_interface INTERFACE ${LS_RECOGNIZER_DIR})
