# matches tests
