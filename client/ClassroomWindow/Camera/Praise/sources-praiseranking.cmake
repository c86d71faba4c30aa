# The praise ranking window with its table, order, medals and the picture queue that the
# gift table shares.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingDownloadSequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingDownloadSequence.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingSortProxy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingSortProxy.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PraiseRankingWidget.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../Resources/praiseranking.qrc)
