# Scores and gifts.
ls_add_demo_routes(registerScoreRoutes ${CMAKE_CURRENT_LIST_DIR}/ScoreRoutes.cpp)
