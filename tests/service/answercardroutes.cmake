# The answer card on the course service; its state is part of the classroom tools' state.
ls_add_demo_routes(registerAnswerCardRoutes ${CMAKE_CURRENT_LIST_DIR}/AnswerCardRoutes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnswerCardRoutes.h)
