# The teacher's hand-up list over the canvas, with its entries and their animations.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HandupItem.cpp ${CMAKE_CURRENT_LIST_DIR}/HandupItem.h
    ${CMAKE_CURRENT_LIST_DIR}/HandupItemAnimations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandupItemAnimations.h
    ${CMAKE_CURRENT_LIST_DIR}/HandupItemAnimationsSequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandupItemAnimationsSequence.h
    ${CMAKE_CURRENT_LIST_DIR}/HandupView.cpp ${CMAKE_CURRENT_LIST_DIR}/HandupView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../Resources/handup.qrc)
