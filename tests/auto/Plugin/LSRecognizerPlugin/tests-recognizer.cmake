include(${CMAKE_CURRENT_LIST_DIR}/models/RecognizerTestModels.cmake)

# One model per class index, its score alone above the threshold.
foreach(index RANGE 0 6)
    set(scores 0 0 0 0 0 0 0)
    list(REMOVE_AT scores ${index})
    list(INSERT scores ${index} 0.9)
    ls_recognizer_test_model(class${index} SCORES ${scores})
endforeach()
ls_recognizer_test_model(two-above SCORES 0 0.6 0 0.9)
ls_recognizer_test_model(exactly-half SCORES 0.5)
ls_recognizer_test_model(just-above-half SCORES 0.5+)
ls_recognizer_test_model(nine-classes-index7 CLASSES 9 SCORES 0 0 0 0 0 0 0 0.9)
ls_recognizer_test_model(nine-classes-index0 CLASSES 9 SCORES 0.9)
ls_recognizer_test_model(binarise-float WEIGHTS SUM)
ls_recognizer_test_model(binarise-uint8 INPUT_TYPE UINT8 WEIGHTS SUM)
ls_recognizer_test_model(two-inputs TWO_INPUTS SCORES 0.9)
ls_recognizer_test_model(one-channel INPUT_SHAPE 1 4 4 1 SCORES 0.9)
ls_recognizer_test_model(flat-input INPUT_SHAPE 1 48 SCORES 0.9)
ls_recognizer_test_model(two-pictures INPUT_SHAPE 2 4 4 3 SCORES 0.9)
ls_recognizer_test_model(int8-input INPUT_TYPE INT8 SCORES 0.9)
ls_recognizer_test_model(three-dim-output OUTPUT_SHAPE 1 1 7 SCORES 0.9)
ls_recognizer_test_model(full-size INPUT_SHAPE 1 32 32 3 SCORES 0.9)
ls_recognizer_broken_model(corrupt "this is not a model\n")
ls_recognizer_broken_model(empty "")

get_property(LS_RECOGNIZER_MODEL_FILES GLOBAL PROPERTY LS_RECOGNIZER_MODELS)
add_custom_target(ls_recognizer_test_models DEPENDS ${LS_RECOGNIZER_MODEL_FILES})

add_ls_test(tst_recognizerplugin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recognizerplugin.cpp
            ${CMAKE_CURRENT_LIST_DIR}/RecognizerTestSupport.cpp
    LIBS Qt5::Gui ls_recognizer_interface)
add_dependencies(tst_recognizerplugin LSRecognizerPlugin ls_recognizer_test_models)
target_include_directories(tst_recognizerplugin PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(tst_recognizerplugin PRIVATE
    LS_RECOGNIZER_PLUGIN="$<TARGET_FILE:LSRecognizerPlugin>"
    LS_RECOGNIZER_MODEL_DIR="${LS_RECOGNIZER_MODEL_DIR}")

add_ls_test(tst_recognizershape
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recognizershape.cpp
            ${CMAKE_CURRENT_LIST_DIR}/RecognizerTestSupport.cpp
    LIBS Qt5::Gui ls_recognizer_engine)
add_dependencies(tst_recognizershape ls_recognizer_test_models)
target_include_directories(tst_recognizershape PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(tst_recognizershape PRIVATE
    LS_RECOGNIZER_MODEL_DIR="${LS_RECOGNIZER_MODEL_DIR}")
