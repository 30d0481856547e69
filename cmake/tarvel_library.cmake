# How the libraries are built. Every file is listed, one per line, in the CMakeLists.txt of its
# own folder; a .cpp or .h there that no list names stops the configuration with a message that
# says where to add it.
#
# A target sees the headers of its own and of what it links, not the whole tree: each listed
# header gets a one-line forwarding header under build/include/<target>/<folder>/, and that
# root is the target's include path, handed on to those who link it. Includes keep the form
# "<folder from the repository root>/<file>.h".

# tarvel_expose_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <header>...)
#
# Makes the listed headers (paths relative to the calling folder) includable by <target> and,
# with PUBLIC or INTERFACE, by what links it.
function(tarvel_expose_headers target scope)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(wanted "")
    foreach(header ${ARGN})
        set(real ${CMAKE_CURRENT_SOURCE_DIR}/${header})
        if(NOT EXISTS ${real})
            message(FATAL_ERROR "${folder}/CMakeLists.txt lists ${header}, which does not exist")
        endif()
        set(forward ${root}/${folder}/${header})
        list(APPEND wanted ${forward})
        # Written only when it changes, so that configuring again rebuilds nothing.
        file(CONFIGURE OUTPUT ${forward} CONTENT "#include \"${real}\"\n")
    endforeach()
    # A header taken off the list must stop being found.
    file(GLOB_RECURSE present ${root}/*.h)
    foreach(forward ${present})
        list(FIND wanted ${forward} index)
        if(index EQUAL -1)
            file(REMOVE ${forward})
        endif()
    endforeach()
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
    _tarvel_claim(${ARGN})
endfunction()

# tarvel_library(<name> [QT]
#                SOURCES <file>...        the library's .cpp and .h files
#                [TESTS <file>...]        its *_test.cpp files and the headers only tests use
#                [PUBLIC <lib>...] [PRIVATE <lib>...] [TEST_LIBS <lib>...])
#
# One static library and, when TESTS lists a *_test.cpp, one GoogleTest program <name>_test
# that links it. The test-only headers form the library <name>_testing, which other folders'
# tests may link too. Tests of libraries marked QT run with a QApplication on the offscreen
# platform. Tests get the label "core" unless QT is given, so the ThreadSanitizer run can pick
# the threaded code without Qt.
function(tarvel_library name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;TESTS;PUBLIC;PRIVATE;TEST_LIBS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tarvel_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set(headers ${ARG_SOURCES})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    set(test_headers ${ARG_TESTS})
    list(FILTER test_headers INCLUDE REGEX "\\.h$")
    set(tests ${ARG_TESTS})
    list(FILTER tests INCLUDE REGEX "\\.cpp$")

    add_library(${name} STATIC ${ARG_SOURCES})
    tarvel_expose_headers(${name} PUBLIC ${headers})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    _tarvel_claim(${ARG_SOURCES} ${ARG_TESTS})

    if(NOT BUILD_TESTING)
        return()
    endif()
    if(test_headers)
        add_library(${name}_testing INTERFACE ${test_headers})
        tarvel_expose_headers(${name}_testing INTERFACE ${test_headers})
        target_link_libraries(${name}_testing INTERFACE ${name} ${ARG_TEST_LIBS} test_support)
        if(ARG_QT)
            # Qt's test helpers, not test_support_qt: that one brings a main of its own.
            target_link_libraries(${name}_testing INTERFACE Qt6::Test)
        endif()
    endif()
    if(NOT tests)
        return()
    endif()

    add_executable(${name}_test ${tests})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                  ${PROJECT_BINARY_DIR}/tests)
    if(TARGET ${name}_testing)
        target_link_libraries(${name}_test PRIVATE ${name}_testing)
    endif()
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
endfunction()

# tarvel_program(<name> SOURCES <file>... [LIBS <lib>...])
#
# A program from the listed .cpp and .h files of the calling folder, seeing its own headers and
# those of the libraries it links.
function(tarvel_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(headers ${ARG_SOURCES})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    add_executable(${name} ${ARG_SOURCES})
    tarvel_expose_headers(${name} PRIVATE ${headers})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    _tarvel_claim(${ARG_SOURCES})
endfunction()

# tarvel_sources(<file>...): files of the calling folder that belong to a target made there by
# hand (a program, a test helper library), so the check below knows them.
function(tarvel_sources)
    _tarvel_claim(${ARGN})
endfunction()

# Records files as listed, and once per folder arranges the check at the folder's end.
function(_tarvel_claim)
    get_property(claimed DIRECTORY PROPERTY TARVEL_LISTED_FILES)
    get_property(armed DIRECTORY PROPERTY TARVEL_CHECK_ARMED)
    foreach(file ${ARGN})
        get_filename_component(full ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND claimed ${full})
    endforeach()
    set_property(DIRECTORY PROPERTY TARVEL_LISTED_FILES ${claimed})
    if(NOT armed)
        set_property(DIRECTORY PROPERTY TARVEL_CHECK_ARMED TRUE)
        cmake_language(DEFER CALL _tarvel_check_listed)
    endif()
endfunction()

# Every .cpp and .h of a folder that builds something must be in one of its lists (its
# subfolders without a CMakeLists.txt of their own count as part of it), so that no source is
# silently left out of the build and no test silently left unrun. Checked in the full build
# only: without the windows a folder's Qt part is left out on purpose.
function(_tarvel_check_listed)
    if(NOT TARVEL_GUI)
        return()
    endif()
    get_property(claimed DIRECTORY PROPERTY TARVEL_LISTED_FILES)
    # CONFIGURE_DEPENDS: a file added later makes the next build configure again and say so.
    file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(missing "")
    foreach(file ${present})
        # Files below a folder with its own CMakeLists.txt belong to that folder.
        set(owner ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        get_filename_component(owner ${owner} DIRECTORY)
        set(own_folder TRUE)
        while(NOT owner STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            if(EXISTS ${owner}/CMakeLists.txt)
                set(own_folder FALSE)
                break()
            endif()
            get_filename_component(owner ${owner} DIRECTORY)
        endwhile()
        list(FIND claimed ${CMAKE_CURRENT_SOURCE_DIR}/${file} index)
        if(own_folder AND index EQUAL -1)
            list(APPEND missing ${file})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing "\n    " lines)
        message(FATAL_ERROR "${folder}/CMakeLists.txt does not list these files of its folder:\n"
                            "    ${lines}\n"
                            "Add each on a line of its own: a library's .cpp and .h under SOURCES, "
                            "*_test.cpp and test-only headers under TESTS.")
    endif()
endfunction()
