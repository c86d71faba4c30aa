# Small image classifiers for the recogniser's tests, written as flatc JSON at configure time and
# compiled to .tflite at build time. Each lands as <dir>/<name>/shape.tflite.
#
# The graph: input [B, ...] -> (DEQUANTIZE for 8-bit inputs) -> RESHAPE [B, K] ->
# FULLY_CONNECTED [B, N] (-> ADD a second input) (-> RESHAPE to OUTPUT_SHAPE).
# With zero weights the bias alone fixes the scores; SUM weights make score 0 the number of
# input values that are 1, so it tells how the picture was binarised.

set(LS_RECOGNIZER_MODEL_DIR ${CMAKE_BINARY_DIR}/recognizer-models)
set_property(GLOBAL PROPERTY LS_RECOGNIZER_MODEL_DIR ${LS_RECOGNIZER_MODEL_DIR})
set(LS_RECOGNIZER_MODEL_SCHEMA ${CMAKE_CURRENT_LIST_DIR}/tflite_subset.fbs)

# Little-endian bytes of the float scores the tests use.
set(_ls_float_0 "0,0,0,0")
set(_ls_float_0.5 "0,0,0,63")
set(_ls_float_0.5+ "1,0,0,63")
set(_ls_float_0.6 "154,153,25,63")
set(_ls_float_0.9 "102,102,102,63")
set(_ls_float_1 "0,0,128,63")

function(_ls_join out separator)
    string(REPLACE ";" "${separator}" joined "${ARGN}")
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# ls_recognizer_test_model(name [INPUT_TYPE FLOAT32|UINT8|INT8] [INPUT_SHAPE d...]
#     [CLASSES n] [SCORES s...] [WEIGHTS ZERO|SUM] [TWO_INPUTS] [OUTPUT_SHAPE d...])
function(ls_recognizer_test_model name)
    cmake_parse_arguments(ARG "TWO_INPUTS" "INPUT_TYPE;CLASSES;WEIGHTS"
        "INPUT_SHAPE;SCORES;OUTPUT_SHAPE" ${ARGN})
    if(NOT ARG_INPUT_TYPE)
        set(ARG_INPUT_TYPE FLOAT32)
    endif()
    if(NOT ARG_INPUT_SHAPE)
        set(ARG_INPUT_SHAPE 1 4 4 3)
    endif()
    if(NOT ARG_CLASSES)
        set(ARG_CLASSES 7)
    endif()
    if(NOT ARG_WEIGHTS)
        set(ARG_WEIGHTS ZERO)
    endif()

    list(GET ARG_INPUT_SHAPE 0 batch)
    set(size 1)
    list(SUBLIST ARG_INPUT_SHAPE 1 -1 entryDims)
    foreach(d IN LISTS entryDims)
        math(EXPR size "${size} * ${d}")
    endforeach()
    set(n ${ARG_CLASSES})

    # Bias: one score per class, zero where none is given.
    set(bias "")
    foreach(i RANGE 1 ${n})
        if(ARG_SCORES)
            list(POP_FRONT ARG_SCORES score)
        else()
            set(score 0)
        endif()
        list(APPEND bias "${_ls_float_${score}}")
    endforeach()
    _ls_join(biasBytes "," ${bias})

    math(EXPR zeroWeights "${n} * ${size}")
    if(ARG_WEIGHTS STREQUAL "SUM")
        string(REPEAT "0,0,128,63," ${size} firstRow)
        math(EXPR zeroWeights "(${n} - 1) * ${size}")
    else()
        set(firstRow "")
    endif()
    string(REPEAT "0,0,0,0," ${zeroWeights} otherRows)
    set(weightBytes "${firstRow}${otherRows}")
    string(REGEX REPLACE ",$" "" weightBytes "${weightBytes}")

    _ls_join(inputShape ", " ${ARG_INPUT_SHAPE})
    set(tensors "")
    set(operators "")
    set(opcodes "{ builtin_code: \"RESHAPE\" }, { builtin_code: \"FULLY_CONNECTED\" }, { builtin_code: \"DEQUANTIZE\" }, { builtin_code: \"ADD\" }")
    set(buffers "{}")
    set(t 0)
    macro(_ls_tensor shape type extra)
        math(EXPR buffer "${t} + 1")
        list(APPEND tensors "{ shape: [${shape}], type: \"${type}\", buffer: ${buffer}, name: \"t${t}\"${extra} }")
        set(last ${t})
        math(EXPR t "${t} + 1")
    endmacro()

    if(ARG_INPUT_TYPE STREQUAL "FLOAT32")
        _ls_tensor("${inputShape}" FLOAT32 "")
        list(APPEND buffers "{}")
        set(input ${last})
    else()
        _ls_tensor("${inputShape}" ${ARG_INPUT_TYPE}
            ", quantization: { scale: [1.0], zero_point: [0] }")
        set(input ${last})
        _ls_tensor("${inputShape}" FLOAT32 "")
        list(APPEND buffers "{}" "{}")
        list(APPEND operators "{ opcode_index: 2, inputs: [${input}], outputs: [${last}] }")
    endif()
    set(current ${last})

    _ls_tensor("${batch}, ${size}" FLOAT32 "")
    list(APPEND buffers "{}")
    list(APPEND operators "{ opcode_index: 0, inputs: [${current}], outputs: [${last}], builtin_options_type: \"ReshapeOptions\", builtin_options: { new_shape: [${batch}, ${size}] } }")
    set(flat ${last})
    _ls_tensor("${n}, ${size}" FLOAT32 "")
    list(APPEND buffers "{ data: [${weightBytes}] }")
    set(weights ${last})
    _ls_tensor("${n}" FLOAT32 "")
    list(APPEND buffers "{ data: [${biasBytes}] }")
    set(biasTensor ${last})
    _ls_tensor("${batch}, ${n}" FLOAT32 "")
    list(APPEND buffers "{}")
    list(APPEND operators "{ opcode_index: 1, inputs: [${flat}, ${weights}, ${biasTensor}], outputs: [${last}], builtin_options_type: \"FullyConnectedOptions\", builtin_options: {} }")
    set(current ${last})
    set(inputs ${input})

    if(ARG_TWO_INPUTS)
        _ls_tensor("${batch}, ${n}" FLOAT32 "")
        list(APPEND buffers "{}")
        set(second ${last})
        list(APPEND inputs ${second})
        _ls_tensor("${batch}, ${n}" FLOAT32 "")
        list(APPEND buffers "{}")
        list(APPEND operators "{ opcode_index: 3, inputs: [${current}, ${second}], outputs: [${last}], builtin_options_type: \"AddOptions\", builtin_options: {} }")
        set(current ${last})
    endif()

    if(ARG_OUTPUT_SHAPE)
        _ls_join(outputShape ", " ${ARG_OUTPUT_SHAPE})
        _ls_tensor("${outputShape}" FLOAT32 "")
        list(APPEND buffers "{}")
        list(APPEND operators "{ opcode_index: 0, inputs: [${current}], outputs: [${last}], builtin_options_type: \"ReshapeOptions\", builtin_options: { new_shape: [${outputShape}] } }")
        set(current ${last})
    endif()

    _ls_join(tensors ",\n      " ${tensors})
    _ls_join(operators ",\n      " ${operators})
    _ls_join(buffers ",\n    " ${buffers})
    _ls_join(inputs ", " ${inputs})

    set(dir ${LS_RECOGNIZER_MODEL_DIR}/${name})
    file(CONFIGURE OUTPUT ${dir}/shape.json CONTENT "{
  version: 3,
  operator_codes: [ ${opcodes} ],
  subgraphs: [ {
    tensors: [
      ${tensors}
    ],
    inputs: [${inputs}],
    outputs: [${current}],
    operators: [
      ${operators}
    ]
  } ],
  buffers: [
    ${buffers}
  ]
}
" @ONLY)
    add_custom_command(OUTPUT ${dir}/shape.tflite
        COMMAND flatbuffers::flatc -b -o ${dir} ${LS_RECOGNIZER_MODEL_SCHEMA} ${dir}/shape.json
        DEPENDS ${LS_RECOGNIZER_MODEL_SCHEMA} ${dir}/shape.json
        COMMENT "Generating recogniser test model ${name}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY LS_RECOGNIZER_MODELS ${dir}/shape.tflite)
endfunction()

# A file in the model's place that is not a model.
function(ls_recognizer_broken_model name content)
    file(CONFIGURE OUTPUT ${LS_RECOGNIZER_MODEL_DIR}/${name}/shape.tflite CONTENT "${content}")
endfunction()
