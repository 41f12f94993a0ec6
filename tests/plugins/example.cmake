# The example plug-in, loaded from its built file as the launcher loads a plug-in. The test
# program has its own main: the plug-in's page needs the application object first.
add_executable(kroveth_example_plugin_tests ${CMAKE_CURRENT_LIST_DIR}/example_plugin_test.cpp)
target_include_directories(kroveth_example_plugin_tests PRIVATE ${PROJECT_SOURCE_DIR}/sdk)
target_link_libraries(kroveth_example_plugin_tests PRIVATE
    kroveth_build_rules Qt6::Widgets GTest::gtest ${CMAKE_DL_LIBS})
target_compile_definitions(kroveth_example_plugin_tests PRIVATE
    KROVETH_EXAMPLE_PLUGIN="$<TARGET_FILE:KroExample>")
add_dependencies(kroveth_example_plugin_tests KroExample)
gtest_discover_tests(kroveth_example_plugin_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
