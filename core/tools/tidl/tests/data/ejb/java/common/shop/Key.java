package shop;

public interface Key extends java.io.Serializable {
}
