# cascade tests
