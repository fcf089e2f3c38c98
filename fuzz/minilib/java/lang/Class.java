package java.lang;

public final class Class {
    public static Class forName(String name) throws ClassNotFoundException { return null; }
    public String getName() { return null; }
}
