# The whiteboard engine: settings and encodings, the board item tree and its layers,
# the scene, the views and their registry with the routing of graph events, strokes and
# their live canvas, the indicators and pen events.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Singleton.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardGlobal.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardGlobal.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardGlobalData.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardGlobalData.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardGlobalResource.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardGlobalResource.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardObject.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardObject.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardLayerObject.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardLayerObject.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardObjectLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardObjectLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardIndicatorLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardIndicatorLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardBoundingLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardBoundingLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/IBoardMouseEventHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/IBoardPenEventHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/IBoardUploadNotifier.h
    ${CMAKE_CURRENT_LIST_DIR}/PenEvent.cpp ${CMAKE_CURRENT_LIST_DIR}/PenEvent.h
    ${CMAKE_CURRENT_LIST_DIR}/PenData.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardWritingData.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardWritingLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardWritingLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardAbstractWritingUnit.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardAbstractWritingUnit.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlainWritingUnit.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardPlainWritingUnit.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardSmoothWritingUnit.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardSmoothWritingUnit.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardStrokePicture.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardStrokePicture.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardDevicePixels.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardDevicePixels.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardDrawingPool.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardDrawingPool.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardInkCache.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardInkCache.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardMemoryBudget.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardWritingCanvas.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardWritingCanvas.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardWritingShelf.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardWritingShelf.h
    ${CMAKE_CURRENT_LIST_DIR}/GraphEvent.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphEvent.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardStandardObject.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardStandardObject.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardEventSender.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardEventSender.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardEventHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardEventHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardViewManager.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardViewManager.h
    ${CMAKE_CURRENT_LIST_DIR}/New/BoardMultimediaLayer.cpp ${CMAKE_CURRENT_LIST_DIR}/New/BoardMultimediaLayer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardScene.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardScene.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardOffset.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardView.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/LayerBoardView.cpp ${CMAKE_CURRENT_LIST_DIR}/LayerBoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/MultiplePageBoardView.cpp ${CMAKE_CURRENT_LIST_DIR}/MultiplePageBoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/PlainBoardView.cpp ${CMAKE_CURRENT_LIST_DIR}/PlainBoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardIndicator.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardIndicator.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardMouseIndicator.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardMouseIndicator.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPenIndicator.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardPenIndicator.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardWritingIndicator.cpp ${CMAKE_CURRENT_LIST_DIR}/BoardWritingIndicator.h
)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/board.qrc)
