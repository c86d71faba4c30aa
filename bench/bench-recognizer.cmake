# The recogniser per stroke, with and without a model, against a plain Arm NN run of the same
# input. The engine is compiled here with optimisation so the comparison holds whatever the
# project's build type.
get_property(LS_RECOGNIZER_SOURCES GLOBAL PROPERTY LS_RECOGNIZER_SOURCES)
get_property(LS_RECOGNIZER_INCLUDE_DIR GLOBAL PROPERTY LS_RECOGNIZER_INCLUDE_DIR)
get_property(LS_RECOGNIZER_MODEL_DIR GLOBAL PROPERTY LS_RECOGNIZER_MODEL_DIR)
add_ls_bench(bench_recognizer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_recognizer.cpp ${LS_RECOGNIZER_SOURCES}
    LIBS ${OpenCV_LIBS} ls::armnnTfLiteParser ls::armnn)
set_target_properties(bench_recognizer PROPERTIES AUTOMOC OFF)
target_include_directories(bench_recognizer PRIVATE ${LS_RECOGNIZER_INCLUDE_DIR})
target_compile_options(bench_recognizer PRIVATE -O2)
target_compile_definitions(bench_recognizer PRIVATE NDEBUG
    LS_RECOGNIZER_MODEL_DIR="${LS_RECOGNIZER_MODEL_DIR}/full-size")
# The 32 x 32 test model stands in for the product's model, which is not shipped yet.
add_dependencies(bench_recognizer ls_recognizer_test_models)
