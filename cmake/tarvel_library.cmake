# tarvel_library(<name> [QT] [PUBLIC libs...] [PRIVATE libs...] [TEST_LIBS libs...])
#
# One static library from the *.cpp files of the calling folder, and, when the folder holds
# *_test.cpp files, one GoogleTest program <name>_test that links it. Tests of libraries marked
# QT run with a QApplication on the offscreen platform. Tests get the label "core" unless QT is
# given, so the ThreadSanitizer run can pick the threaded code without Qt.
function(tarvel_library name)
    cmake_parse_arguments(ARG "QT" "" "PUBLIC;PRIVATE;TEST_LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(NOT sources)
        return()
    endif()

    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()

    if(BUILD_TESTING AND tests)
        add_executable(${name}_test ${tests})
        set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                      ${PROJECT_BINARY_DIR}/tests)
        if(ARG_QT)
            target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_LIBS} test_support_qt
                                                       GTest::gtest GTest::gmock)
            set_target_properties(${name}_test PROPERTIES AUTOMOC ON)
            set(label gui)
        else()
            target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_LIBS} test_support
                                                       GTest::gtest GTest::gmock GTest::gtest_main)
            set(label core)
        endif()
        gtest_discover_tests(${name}_test
            WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests
            PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
