# The slide-deck player: its web view and page, the package scheme, the player bridge,
# the script commands and the window's sync info.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CustomWebEnginePage.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomWebEnginePage.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomWebEngineView.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomWebEngineView.h
    ${CMAKE_CURRENT_LIST_DIR}/PPTPackageSchemeHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PPTPackageSchemeHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/PPTPlayerMessage.cpp ${CMAKE_CURRENT_LIST_DIR}/PPTPlayerMessage.h
    ${CMAKE_CURRENT_LIST_DIR}/PPTUrlInterceptor.cpp ${CMAKE_CURRENT_LIST_DIR}/PPTUrlInterceptor.h
    ${CMAKE_CURRENT_LIST_DIR}/Command/PPTScriptCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Command/PPTScriptCommand.h
    ${CMAKE_CURRENT_LIST_DIR}/Command/PPTSyncInfo.cpp ${CMAKE_CURRENT_LIST_DIR}/Command/PPTSyncInfo.h)
# The slide-deck window with its command factory, switcher and recovery.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineView.cpp ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineView.h
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineRecoveryHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineRecoveryHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineSwitcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PPTWebEngineSwitcher.h
    ${CMAKE_CURRENT_LIST_DIR}/Command/PPTScriptCommandFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Command/PPTScriptCommandFactory.h)
