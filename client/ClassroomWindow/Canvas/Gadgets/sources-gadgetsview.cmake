# The classroom tool windows that start-up registers with the QML engine.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/GadgetsView.h
    ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerGadgetsView.h)
