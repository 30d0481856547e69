# tarvel_add_subdirs(): adds every direct subfolder of the calling folder that has a
# CMakeLists.txt, so that tools, programs and benchmarks can be added without editing a list.
function(tarvel_add_subdirs)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
